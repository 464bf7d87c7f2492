/*
 * Confirms a claimed forced win by search: attackerWins and defenderLoses recurse in turn, taking
 * attacker moves from the line, then from the answer once off it, and trying every empty square
 * the defender may play. Stone plays a move for one scope and undoes it, so the Position comes
 * back unchanged. The first failure is kept with the moves that led to it.
 */
#include "solver/win_checker.h"

namespace vostrel {

namespace {

// Written out here rather than shared with the solver, so that a fault in the
// solver's own helpers cannot hide from the check.
int fiveCount(const Position& pos, uint32_t colour, Square& first) {
    int n = 0;
    for (uint32_t x = 0; x < pos.xSize; ++x)
        for (uint32_t y = 0; y < pos.ySize; ++y) {
            const Square s = squareOf(x, y);
            // n++ == 0 is true only for the first match, so first gets the earliest five square in
            // x-then-y order and stays untouched when there is none.
            if (pos.isEmpty(s) && pos.squareCode(s, colour) == CODE_FIVE && n++ == 0) first = s;
        }
    return n;
}

// doMove for a stone of either colour; undo restores the side to move too.
struct Stone {
    Position& pos;
    Move move;
    uint8_t side;
    // ownToMove is saved since the stone need not be the mover's colour; the destructor puts it
    // back after undoMove.
    Stone(Position& p, Square s, uint32_t colour) : pos(p), move(s | colour), side(p.ownToMove) { pos.doMove(move); }
    ~Stone() {
        pos.undoMove(move);
        pos.ownToMove = side;
    }
};

bool makesTwoFives(Position& pos, uint32_t colour) {
    Square first = SQUARE_MASK;
    for (uint32_t x = 0; x < pos.xSize; ++x)
        for (uint32_t y = 0; y < pos.ySize; ++y) {
            const Square s = squareOf(x, y);
            if (!pos.isEmpty(s) || !pos.mayPlay(s, colour)) continue;
            const uint32_t code = pos.squareCode(s, colour);
            // A move that makes two five squares makes a four: its code says so.
            if (code != CODE_FOUR && code != CODE_FOUR_PLUS && code != CODE_FOUR_THREE && code != CODE_OPEN_FOUR)
                continue;
            // The Stone's destructor undoes the move on the early return too, so the Position is
            // restored either way.
            Stone stone(pos, s, colour);
            if (fiveCount(pos, colour, first) >= 2) return true;
        }
    return false;
}

class Checker {
public:
    Checker(Position& p, const std::vector<Square>& l, const AttackerAnswer& a, uint64_t maxReplies)
        : pos(p), line(l), answer(a), attacker(p.sideToMove()), defender(otherColour(attacker)), budget(maxReplies) {}

    // The attacker to move; `next` indexes its move in the line, or is past
    // the line's end once off it.
    bool attackerWins(size_t next) {
        Square five = SQUARE_MASK;
        // The attacker is to move, so a five square of its own wins before any line move or block
        // is needed.
        if (fiveCount(pos, attacker, five) > 0) return true;
        const Square s = next < line.size() ? line[next] : answer ? answer(pos) : SQUARE_MASK;
        if (s == SQUARE_MASK) return fail("no attacker move");
        if (!pos.onBoard(s) || !pos.isEmpty(s)) return fail("attacker move not on an empty square");
        if (!pos.mayPlay(s, attacker)) return fail("attacker move forbidden");
        const int defenderFives = fiveCount(pos, defender, five);
        // Two defender five squares cannot both be blocked, and a single one must be blocked by
        // this very move.
        if (defenderFives >= 2 || (defenderFives == 1 && s != five)) return fail("defender's five not blocked");
        Stone stone(pos, s, attacker);
        return defenderLoses(next + 1);
    }

    bool defenderLoses(size_t next) {
        Square five = SQUARE_MASK;
        if (fiveCount(pos, defender, five) > 0) return fail("defender has a five");
        const Square lineReply = next < line.size() ? line[next] : SQUARE_MASK;
        bool anyReply = false;
        for (uint32_t x = 0; x < pos.xSize; ++x)
            for (uint32_t y = 0; y < pos.ySize; ++y) {
                const Square s = squareOf(x, y);
                if (!pos.isEmpty(s) || !pos.mayPlay(s, defender)) continue;
                anyReply = true;
                // examined counts replies over the whole check, not per node.
                if (++examined > budget) return fail("reply budget exhausted");
                Stone stone(pos, s, defender);
                // Only the line's own reply keeps following the line; any other reply passes
                // line.size(), so answer supplies the attacker's moves from here on in that
                // branch.
                if (s == lineReply) {
                    if (!attackerWins(next + 1)) return false;
                    continue;
                }
                if (fiveCount(pos, attacker, five) > 0) continue;
                if (fiveCount(pos, defender, five) == 0 && makesTwoFives(pos, attacker)) continue;
                if (!attackerWins(line.size())) return false;
            }
        return anyReply || fail("defender has no move");
    }

    bool fail(const char* why) {
        // Only the first failure is kept, which comes from the deepest call; its stones still
        // stand, so history from rootMoves shows the moves that led there as x,y pairs.
        if (!reason.empty()) return false;
        reason = why;
        reason += " after";
        for (uint64_t k = rootMoves; k < pos.moveCount; ++k) {
            const Square s = pos.history[k] & SQUARE_MASK;
            reason.append(" ").append(std::to_string(xOf(s))).append(",").append(std::to_string(yOf(s)));
        }
        return false;
    }

    std::string reason;

private:
    Position& pos;
    const std::vector<Square>& line;
    const AttackerAnswer& answer;
    const uint32_t attacker, defender;
    uint64_t budget;
    uint64_t examined = 0;
    // Declared after pos, so pos is already bound when this reads the move count at construction.
    const uint64_t rootMoves = pos.moveCount;
};

}  // namespace

CheckResult checkWin(Position& pos, const std::vector<Square>& line, const AttackerAnswer& answer,
                     uint64_t maxReplies) {
    Checker checker(pos, line, answer, maxReplies);
    CheckResult result;
    result.confirmed = checker.attackerWins(0);
    // Falls back so that reason is never empty when the win is not confirmed.
    if (!result.confirmed) result.reason = checker.reason.empty() ? "not a win" : checker.reason;
    return result;
}

}  // namespace vostrel
