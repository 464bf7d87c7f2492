/*
 * Decides which squares are forbidden to the restricted colour and evaluates forced sequences of
 * fives and fours. refineRestricted turns a raw code into a final one by counting real threes
 * through realThrees and isRealThreePoint. Those two call each other and share one VisitedSquares
 * set, so no square is examined twice. threatCheck reads code counts and threat lists, and for
 * forcing replies plays a move with replyValue, calls itself for the opponent and takes the move
 * back, leaving pos as it was. Its result is positive when the side to move wins, negative when it
 * loses and zero when nothing forced is found, the magnitude growing by one per ply of reply.
 */
#include "board/threats.h"

#include <algorithm>

namespace vostrel {

// Open fours are settled from the slots alone where possible: two four-level keys forbid the
// square, and at most one three line leaves it an open four. Otherwise dependsOnOthers is set,
// because the answer rests on other squares' slots, and the visited squares are copied into reach,
// or UNKNOWN when they exceed its capacity.
uint8_t refineRestricted(const Position& pos, Square s, uint32_t raw, bool& dependsOnOthers, TestReach* reach) {
    const uint32_t r = pos.restrictedColor;
    const PatternEntry* sl = pos.slotsOf(s);
    dependsOnOthers = false;
    if (raw == CODE_OPEN_FOUR) {
        int fours = 0, threes = 0;
        for (int d = 0; d < DIRECTION_COUNT; ++d) {
            fours += keyLevel(keyInfo(sl[d], r)) == LEVEL_FOUR;
            threes += isThreeLine(lineCode(sl[d], r));
        }
        if (fours >= 2) return CODE_FORBIDDEN;
        if (threes <= 1) return CODE_OPEN_FOUR;
    }
    dependsOnOthers = true;
    VisitedSquares visited;
    const int n = realThrees(pos, s, -1, visited);
    if (reach) {
        *reach = {};
        const bool fits = visited.count <= uint32_t(TestReach::CAPACITY);
        reach->count = fits ? uint16_t(visited.count) : TestReach::UNKNOWN;
        for (uint32_t k = 0; fits && k < visited.count; ++k) reach->squares[k] = visited.squares[k];
    }
    if (raw == CODE_OPEN_FOUR) return n <= 1 ? CODE_OPEN_FOUR : CODE_FORBIDDEN;
    // Example: a raw four-three with no real three becomes CODE_FOUR_PLUS and with one stays
    // CODE_FOUR_THREE, while two real threes forbid any raw code that is not an open four.
    if (n >= 2) return CODE_FORBIDDEN;
    if (raw == CODE_FOUR_THREE) return n == 0 ? CODE_FOUR_PLUS : CODE_FOUR_THREE;
    return n == 0 ? CODE_NOTHING : CODE_THREE_PLUS;  // raw double three
}

// Counts the directions other than excluded whose three line has at least one empty candidate
// point that is itself a real three point; the break makes each direction count at most once.
int realThrees(const Position& pos, Square s, int excluded, VisitedSquares& visited) {
    const uint32_t r = pos.restrictedColor;
    int count = 0;
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        if (d == excluded || !isThreeLine(lineCode(pos.slotsOf(s)[d], r))) continue;
        const uint32_t window = pos.windowOf(s, d);
        const ThreeShape& shape = threeShapeOf(window, cellCode(r));
        for (int k = 0; k < shape.candidateCount; ++k) {
            const int offset = shape.candidates[k];
            // Only an empty board cell can be the straight-four point.
            if (windowCell(window, WINDOW_CENTRE + offset) != 0) continue;
            const Square t = stepFrom(s, offset, uint32_t(d));
            if (isRealThreePoint(pos, t, d, visited)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The visited check comes before any recursion, so a square reached a second time is not a real
// three point, which also ends cycles between squares.
bool isRealThreePoint(const Position& pos, Square t, int direction, VisitedSquares& visited) {
    const uint32_t r = pos.restrictedColor;
    const PatternEntry* sl = pos.slotsOf(t);
    if (!isThreeLine(lineCode(sl[direction], r))) return false;
    if (!visited.mark(t)) return false;
    int threes = 0;
    bool overline = false, five = false;
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const uint32_t code = lineCode(sl[d], r);
        // A four-level key in any other direction rules t out at once, before the threes are
        // counted.
        if (d != direction && keyLevel(keyInfo(sl[d], r)) == LEVEL_FOUR) return false;
        threes += isThreeLine(code);
        overline |= code == LINE_OVERLINE;
        five |= code == LINE_FIVE;
    }
    // threes includes `direction` itself, so at most two means at most one other three and no
    // double three; with three or more, the other directions are searched for real threes.
    const bool noDoubleThree = threes <= 2 || realThrees(pos, t, direction, visited) < 2;
    // An overline point is forbidden unless it also makes five; read from the
    // lines rather than the stored code, which may not be refreshed yet.
    const bool notOverline = !overline || five;
    return noDoubleThree && notOverline;
}

// Empty unless the rule restricts a colour and some code is forbidden; a square listed under
// several directions is added once.
std::vector<Square> forbiddenSquares(const Position& pos) {
    std::vector<Square> squares;
    const uint32_t r = pos.restrictedColor;
    if (!pos.hasRestrictedSide() || pos.count(r, CODE_FORBIDDEN) == 0) return squares;
    const ThreatList list = pos.threatsOf(r);
    for (uint32_t k = 0; k < list.count; ++k) {
        const Square s = list.entries[k] & SQUARE_MASK;
        if (threatCode(list.entries[k]) == CODE_FORBIDDEN &&
            std::find(squares.begin(), squares.end(), s) == squares.end())
            squares.push_back(s);
    }
    return squares;
}

// Needs a forbidden code on either side and a four of the side to move. It then looks for a square
// forbidden to the opponent where the side to move has a four-level key and the opponent's line
// code is at most LINE_DOUBLE_FOUR.
bool trap(const Position& pos) {
    const uint32_t me = pos.sideToMove();
    const uint32_t you = otherColour(me);
    if (pos.count(me, CODE_FORBIDDEN) + pos.count(you, CODE_FORBIDDEN) == 0) return false;
    if (!pos.hasFourOf(me)) return false;
    const ThreatList yours = pos.threatsOf(you);
    for (uint32_t k = 0; k < yours.count; ++k) {
        if (threatCode(yours.entries[k]) != CODE_FORBIDDEN) continue;
        const PatternEntry* sl = pos.slotsOf(yours.entries[k] & SQUARE_MASK);
        for (int d = 0; d < DIRECTION_COUNT; ++d)
            if (keyLevel(keyInfo(sl[d], me)) == LEVEL_FOUR && lineCode(sl[d], you) <= LINE_DOUBLE_FOUR)
                return true;
    }
    return false;
}

namespace {

// Plays `square` for the side to move, asks the opponent's threatCheck, takes
// it back. The search often plays the same forced reply next: keep it for that.
int replyValue(Position& pos, Square square) {
    const Move move = square | pos.sideToMove();
    pos.doMove(move);
    const int v = threatCheck(pos);
    pos.undoMoveForReplay(move);
    return v;
}

// True when the list has an entry for s whose level is at most maxLevel.
bool hasEntryAtLevel(const ThreatList& list, Square s, uint32_t maxLevel) {
    for (uint32_t k = 0; k < list.count; ++k)
        if ((list.entries[k] & SQUARE_MASK) == s && threatLevel(list.entries[k]) <= maxLevel) return true;
    return false;
}

// My four-three is unsound when your forced block makes a four or
// five of yours (or an overline of the restricted colour) that you may play.
bool blockAnswersFourThree(const Position& pos, uint32_t me, uint32_t you) {
    const ThreatList mine = pos.threatsOf(me);
    const ThreatList yours = pos.threatsOf(you);
    for (uint32_t k = 0; k < mine.count; ++k) {
        const ThreatEntry e = mine.entries[k];
        if (threatLevel(e) != LEVEL_FOUR || threatCode(e) != CODE_FOUR_THREE) continue;
        const int step = DIRECTION_STEP[threatDirection(e)];
        // Walks the key-point bits lowest first, clearing one per step: points 0b101000 gives j =
        // 3, then j = 5, each mapped to the square j - WINDOW_CENTRE steps along the entry's
        // direction.
        for (uint32_t points = threatKeyPoints(e); points; points &= points - 1) {
            const int j = __builtin_ctz(points);
            const Square q = Square(int(e & SQUARE_MASK) + (j - WINDOW_CENTRE) * step);
            // Key points past the board edge are skipped.
            if (!pos.onBoard(q)) continue;
            if (!hasEntryAtLevel(yours, q, LEVEL_FOUR)) continue;
            if (pos.mayPlay(q, you)) return true;
        }
    }
    return false;
}

}  // namespace

// Checks run from the strongest threat down, and the first that decides returns. The order is
// fives already on the board, a five to make, two opponent fives, one opponent five to block, an
// open four, then opponent open fours, four-threes and double threes.
int threatCheck(Position& pos) {
    const uint32_t me = pos.sideToMove();
    const uint32_t you = otherColour(me);
    auto my = [&](uint32_t code) { return pos.count(me, code); };
    auto your = [&](uint32_t code) { return pos.count(you, code); };

    if (my(CODE_FIVE_ON_BOARD) > 0) return 1;
    if (your(CODE_FIVE_ON_BOARD) > 0) return -1;
    if (my(CODE_FIVE) > 0) return 2;
    if (your(CODE_FIVE) >= 2) return -3;
    // With one opponent five, only its square can defend. If that square is forbidden to the side
    // to move, the result is -3; otherwise the value after the block is passed back one ply
    // longer. Only the first matching entry is used.
    if (your(CODE_FIVE) == 1) {
        const ThreatList yours = pos.threatsOf(you);
        for (uint32_t k = 0; k < yours.count; ++k) {
            const ThreatEntry e = yours.entries[k];
            if (threatLevel(e) != LEVEL_FIVE || threatCode(e) != CODE_FIVE) continue;
            const Square p = e & SQUARE_MASK;
            if (!pos.mayPlay(p, me)) return -3;
            const int v = replyValue(pos, p);
            if (v > 0) return -v - 1;
            if (v < 0) return -v + 1;
            return 0;
        }
    }
    if (my(CODE_OPEN_FOUR) > 0) return 4;

    bool multiBlock = true;
    // An unrestricted side may win by a trap; a restricted side with a forbidden square answers
    // open fours here instead, which turns off the general block search below.
    if (!pos.isRestricted(me)) {
        if (trap(pos)) return 4;
    } else if (my(CODE_FORBIDDEN) != 0) {
        multiBlock = false;
        // Each open-four square is tried as a block; any block that does not lose gives 0,
        // otherwise r keeps the longest loss, at least 5. With a single open four nothing is
        // returned and checking goes on to four-threes.
        if (your(CODE_OPEN_FOUR) >= 1 && !pos.hasFourOf(me)) {
            const ThreatList yours = pos.threatsOf(you);
            int r = -5;
            for (uint32_t k = 0; k < yours.count; ++k) {
                if (threatCode(yours.entries[k]) != CODE_OPEN_FOUR) continue;
                const int v = replyValue(pos, yours.entries[k] & SQUARE_MASK);
                if (v <= 0) return 0;
                r = std::min(r, -v - 1);
            }
            if (your(CODE_OPEN_FOUR) >= 2) return r;
        }
    }
    // Blocks are tried at the opponent's open-four squares and at squares forbidden to it that
    // hold two four lines or a double four. Replies of 4 and 6 give min(-5, -5, -7) = -7, and a
    // reply of 0 or less returns 0 at once.
    if (multiBlock && your(CODE_OPEN_FOUR) >= 2 && !pos.hasFourOf(me)) {
        const ThreatList yours = pos.threatsOf(you);
        int r = -5;
        for (uint32_t k = 0; k < yours.count; ++k) {
            const ThreatEntry e = yours.entries[k];
            const Square q = e & SQUARE_MASK;
            bool block = threatCode(e) == CODE_OPEN_FOUR;
            if (!block && threatCode(e) == CODE_FORBIDDEN) {
                int fours = 0;
                for (int d = 0; d < DIRECTION_COUNT; ++d) {
                    const uint32_t code = lineCode(pos.slotsOf(q)[d], you);
                    fours += code >= LINE_FOUR && code <= LINE_OPEN_FOUR;
                    block |= code == LINE_DOUBLE_FOUR;
                }
                block |= fours >= 2;
            }
            if (!block) continue;
            const int v = replyValue(pos, q);
            if (v <= 0) return 0;
            r = std::min(r, -v - 1);
        }
        return r;
    }

    // Skipped when the opponent has a four and its forced block makes a four it may play.
    // Otherwise the first four-three whose reply loses for the opponent wins, one ply longer.
    if (my(CODE_FOUR_THREE) > 0 && !(pos.hasFourOf(you) && blockAnswersFourThree(pos, me, you))) {
        const ThreatList mine = pos.threatsOf(me);
        for (uint32_t k = 0; k < mine.count; ++k) {
            const ThreatEntry e = mine.entries[k];
            if (threatCode(e) != CODE_FOUR_THREE || threatLevel(e) > LEVEL_FOUR) continue;
            const int v = replyValue(pos, e & SQUARE_MASK);
            if (v < 0) return 1 - v;
        }
    }
    // Returns 6 for a double three only when the opponent has no four; otherwise nothing forced is
    // found.
    return my(CODE_DOUBLE_THREE) > 0 && !pos.hasFourOf(you) ? 6 : 0;
}

}  // namespace vostrel
