// Attack, defence and quiet generators on small hand-made positions.
#include <gtest/gtest.h>

#include "movegen/candidate_moves.h"
#include "support/movegen_helpers.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

class Generators : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initTables(); }
};

// Boards: rows[y][x], X = OWN, O = OPPONENT.
const std::vector<std::string> FIVE_AND_FIVE = {
    "...........",  //
    ".O.........",  //
    "...........",  //
    "...........",  //
    ".OXXXX.....",  // X makes five at 6,4
    "...........",  //
    "...........",  //
    ".XOOOO.....",  // O makes five at 6,7
    "........O..",  //
    "...........",  //
    "...........",
};
const std::vector<std::string> BLOCK_FIVE = {
    "...........",  //
    ".O.........",  //
    "...........",  //
    "...........",  //
    ".OXXX......",  // X has fours only
    "...........",  //
    "...........",  //
    ".XOOOO.....",  // O makes five at 6,7
    "...........",  //
    "...........",  //
    "...........",
};
// O's only five point 8,7 is X's double three.
const std::vector<std::string> FORBIDDEN_BLOCK = {
    "...............",  //
    "...............",  //
    "...X...........",  //
    "....O..........",  //
    ".....O..X......",  //
    "......O.X......",  //
    ".......O.......",  //
    "......XX.......",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "...............",
};
// O (unrestricted) has fours at 5,2 and 6,2; X's double three at 3,4 is forbidden.
const std::vector<std::string> FOUR_AGAINST_THREES = {
    "...........",  //
    "...........",  //
    ".XOOO......",  //
    "...........",  //
    "....XX.....",  //
    "....X......",  //
    "...........",  //
    "...........",  //
    "...........",  //
    "...........",  //
    "...........",
};
// X's four-three at 6,7 (four in the row, three in the column); the four's
// completion point 7,7 is also where O makes a four (column 8..10).
const std::vector<std::string> UNSOUND_FOUR_THREE = {
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "......X.....",  //
    "......X.....",  //
    "..OXXX......",  //
    ".......O....",  //
    ".......O....",  //
    ".......O....",  //
    ".......X....",
};
// The same without O's stone at 7,8: O gets no four at 7,7.
const std::vector<std::string> SOUND_FOUR_THREE = {
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "......X.....",  //
    "......X.....",  //
    "..OXXX......",  //
    "............",  //
    ".......O....",  //
    ".......O....",  //
    ".......X....",
};
// O's split three gives it a single open-four point, 5,6; X has two fours.
const std::vector<std::string> ONE_OPEN_FOUR_POINT = {
    "............",  //
    ".OXXX.......",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "...OO.O.....",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",
};
// X (restricted) has open-four points 10,1 and 5,6, and a double four at 10,5.
const std::vector<std::string> OPEN_FOURS_AND_DOUBLE_FOUR = {
    "..............",  //
    "..............",  //
    "..........X...",  //
    "..........X...",  //
    "..........X...",  //
    "...........XXX",  //
    "...XX.X.......",  //
    "..............",  //
    "..............",  //
    "..............",  //
    "..O....O......",  //
    "...O...O......",  //
    "..............",  //
    "..............",
};
// O's four-three at 6,5: four in the row (completed at 7,5), three in column 6.
// X's column 7,7..7,8 gives X threes on the lines through 7,5.
const std::vector<std::string> FOUR_THREE_LINE_WALK = {
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "..XOOO......",  //
    "......O.....",  //
    "......OX....",  //
    ".......X....",  //
    "............",  //
    "............",  //
    "............",
};
// As above, but X makes a four at 7,5, the square O's four needs.
const std::vector<std::string> FOUR_THREE_TOO_SHARP = {
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "..XOOO......",  //
    "......OX....",  //
    "......OX....",  //
    ".......X....",  //
    ".......O....",  //
    "............",  //
    "............",
};
// X's four-three at 9,7 (four in column 9, split three 6,7 8,7 9,7), O to move.
const std::vector<std::string> RESTRICTED_FOUR_THREE = {
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "............",  //
    "......X.X...",  //
    ".........X..",  //
    ".........X..",  //
    ".........X..",  //
    ".........O..",
};

// A generated list is compared group by group: groups follow each other in
// the given order; inside a group written with a leading '=' the order is
// fixed too, otherwise (threat-list order) only the multiset is compared.
struct GeneratorCase {
    const char* name;
    const std::vector<std::string>* rows;
    uint32_t restricted;
    uint32_t toMove;
    Kind kind;
    std::vector<std::string> groups;
    bool fiveFlag;  // every move carries bit 31
};

const GeneratorCase GENERATOR_CASES[] = {
    {"own five: attack, no flag", &FIVE_AND_FIVE, OWN, OWN, Kind::Attack, {"=6,4"}, false},
    {"own five before blocking: defence, flagged", &FIVE_AND_FIVE, OWN, OWN, Kind::Defence, {"=6,4"}, true},
    {"opponent five point: defence blocks it", &BLOCK_FIVE, OWN, OWN, Kind::Defence, {"=6,7"}, true},
    {"unrestricted mover with a four, nothing to answer", &FOUR_AGAINST_THREES, OWN, OPPONENT, Kind::Defence, {},
     false},
    {"unrestricted attack adds the opponent's forbidden point", &FOUR_AGAINST_THREES, OWN, OPPONENT,
     Kind::Attack, {"5,2 6,2", "=3,4 3,4"}, false},
    {"restricted attack drops its forbidden point", &FORBIDDEN_BLOCK, OWN, OWN, Kind::Attack,
     {"8,2 8,3 8,6 4,7 5,7 9,7"}, false},
    {"sound four-three: only four-three entries", &SOUND_FOUR_THREE, OPPONENT, OWN, Kind::Attack, {"6,7 6,7"},
     false},
    {"own four-three: entries with key points", &SOUND_FOUR_THREE, OPPONENT, OWN, Kind::Defence,
     {"=6,7 6,4 6,8 6,7 7,7"}, false},
    {"single opponent open-four point: block, key points, own fours", &ONE_OPEN_FOUR_POINT, OWN, OWN,
     Kind::Defence, {"=5,6 2,6 7,6", "5,1 6,1"}, false},
    {"two opponent open-four points and a double-four point", &OPEN_FOURS_AND_DOUBLE_FOUR, OWN, OPPONENT,
     Kind::Defence, {"10,1 5,6", "=10,5 10,5"}, false},
    {"opponent four-three: blocks, key points, counter threes", &FOUR_THREE_LINE_WALK, OWN, OWN, Kind::Defence,
     {"=6,5 7,5", "=6,5 6,4 6,8", "=7,6 7,9 7,4"}, false},
    {"unrestricted block of a four-three: room of the three", &RESTRICTED_FOUR_THREE, OWN, OPPONENT,
     Kind::Defence, {"=9,7 5,7 7,7 10,7 9,7 9,6 5,7"}, false},
};

// Splits `moves` along the groups and compares each.
void expectGroups(const std::vector<Move>& moves, const std::vector<std::string>& groups) {
    size_t at = 0;
    for (const std::string& group : groups) {
        const bool ordered = !group.empty() && group[0] == '=';
        const std::vector<Square> want = squaresFromText(ordered ? group.substr(1) : group);
        ASSERT_LE(at + want.size(), moves.size()) << "too few moves for group " << group;
        std::vector<Square> got;
        for (size_t k = 0; k < want.size(); ++k) got.push_back(moves[at + k] & SQUARE_MASK);
        if (ordered) {
            EXPECT_EQ(got, want) << "group " << group;
        } else {
            std::vector<Square> a = got, b = want;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << "group " << group;
        }
        at += want.size();
    }
    EXPECT_EQ(at, moves.size()) << "extra moves";
}

TEST_F(Generators, HandMadePositions) {
    for (const GeneratorCase& c : GENERATOR_CASES) {
        SCOPED_TRACE(c.name);
        Position* pos = &boardFromRows(*c.rows, c.restricted, c.toMove);
        const std::vector<Move> moves = generate(*pos, c.kind);
        SCOPED_TRACE(movesText(moves));
        expectGroups(moves, c.groups);
        for (Move m : moves) {
            EXPECT_EQ(m & COLOUR_MASK, c.toMove);
            EXPECT_EQ((m & FIVE_FLAG) != 0, c.fiveFlag);
        }
    }
}

// Mirror variants on the colour-swapped boards give the mirrored lists.
TEST_F(Generators, HandMadePositionsMirrored) {
    for (const GeneratorCase& c : GENERATOR_CASES) {
        SCOPED_TRACE(c.name);
        Position* pos = &boardFromRows(*c.rows, c.restricted, c.toMove);
        Position* mirror = &sharedPosition(1);
        replayMirrored(*pos, *mirror);
        std::vector<Move> expected;
        for (Move m : generate(*pos, c.kind)) expected.push_back(mirroredMove(m));
        EXPECT_EQ(generate(*mirror, c.kind), expected);
    }
}

TEST_F(Generators, EmptyBoard) {
    struct Size {
        uint32_t x, y;
    };
    for (const Size size : {Size{15, 15}, Size{20, 20}, Size{12, 9}, Size{5, 5}}) {
        for (uint32_t restricted : {OWN, OPPONENT}) {
            for (uint32_t toMove : {OWN, OPPONENT}) {
                SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y << " restricted " << restricted
                                                  << " to move " << toMove);
                Position* pos = &sharedPosition(0);
                pos->create(size.x, size.y);
                pos->setBlackSide(restricted);
                pos->ownToMove = toMove == OWN;
                const Move centre = squareOf(size.x / 2, size.y / 2) | toMove;
                EXPECT_EQ(generate(*pos, Kind::Attack), std::vector<Move>{});
                EXPECT_EQ(generate(*pos, Kind::Quiet), std::vector<Move>{centre});
                const std::vector<Move> defence =
                    restricted == toMove ? std::vector<Move>{centre} : std::vector<Move>{};
                EXPECT_EQ(generate(*pos, Kind::Defence), defence);
            }
        }
    }
}

// X must block O's five at 8,7 but may not play there: every candidate
// square except its forbidden ones instead.
TEST_F(Generators, RestrictedMoverWhoseBlocksAreForbiddenGetsEveryCandidate) {
    Position* pos = &boardFromRows(FORBIDDEN_BLOCK, OWN, OWN);
    ASSERT_EQ(pos->squareCode(squareOf(8, 7), OWN), CODE_FORBIDDEN);
    ASSERT_EQ(pos->squareCode(squareOf(8, 7), OPPONENT), CODE_FIVE);
    std::vector<Square> expected;
    for (Square s : candidateSquaresFromStones(*pos))
        if (pos->squareCode(s, OWN) != CODE_FORBIDDEN) expected.push_back(s);
    EXPECT_EQ(squaresOf(generate(*pos, Kind::Defence)), expected);
}

// O's four needs 7,5, where X makes a four of its own: too sharp to narrow
// down. The blocks and key points, X's entries as squares, then every
// candidate square.
TEST_F(Generators, FourThreeBlockTooSharpTakesEveryCandidate) {
    Position* pos = &boardFromRows(FOUR_THREE_TOO_SHARP, OWN, OWN);
    ASSERT_TRUE(pos->hasFourOf(OWN));
    std::vector<Square> expected = squaresFromText("6,5 7,5 6,5 6,4 6,8");
    const ThreatList mine = pos->threatsOf(OWN);
    for (uint32_t i = 0; i < mine.count; ++i) expected.push_back(mine.entries[i] & SQUARE_MASK);
    for (Square s : candidateSquaresFromStones(*pos)) expected.push_back(s);
    std::erase_if(expected, [&](Square s) { return pos->squareCode(s, OWN) == CODE_FORBIDDEN; });
    EXPECT_EQ(squaresOf(generate(*pos, Kind::Defence)), expected);
}

// When the four's completion point is where the opponent makes a four, the
// four-three is not sound and every own entry is returned, in list order.
TEST_F(Generators, UnsoundFourThreeFallsBackToEveryEntry) {
    Position* pos = &boardFromRows(UNSOUND_FOUR_THREE, OPPONENT, OWN);
    ASSERT_EQ(pos->squareCode(squareOf(6, 7), OWN), CODE_FOUR_THREE);
    const ThreatList list = pos->threatsOf(OWN);
    std::vector<Move> entries;
    for (uint32_t i = 0; i < list.count; ++i) entries.push_back(list.entries[i]);
    EXPECT_EQ(generate(*pos, Kind::Attack), entries);
}

// The quiet list is the candidate area's squares of SquareCode 0..2, by x then
// y, without the restricted mover's forbidden squares.
TEST_F(Generators, QuietMovesFollowTheCandidateArea) {
    for (const auto* rows : {&FORBIDDEN_BLOCK, &FOUR_AGAINST_THREES, &OPEN_FOURS_AND_DOUBLE_FOUR}) {
        for (uint32_t toMove : {OWN, OPPONENT}) {
            Position* pos = &boardFromRows(*rows, OWN, toMove);
            std::vector<Square> expected;
            for (Square s : candidateSquaresFromStones(*pos)) {
                const uint32_t code = pos->squareCode(s, toMove);
                if (code <= CODE_THREE_PLUS && code != CODE_FORBIDDEN) expected.push_back(s);
            }
            EXPECT_EQ(squaresOf(generate(*pos, Kind::Quiet)), expected);
        }
    }
}

// trapPoints of an unrestricted O against X's three at 7,7 in the row.
TEST_F(Generators, trapPoints) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* expected;  // in order, each with direction 1 (the column)
    } cases[] = {
        // Shape X X . a: the point 6,7 extends the three and makes an open
        // four in column 6, whose ends 6,3 and 6,8 are emitted.
        {"shape XX.a",
         {"............", "............", "............", "............", "......X.....", "......X.....",
          "......X.....", "....XX......", "............", "............", "............", "............"},
         "6,3 6,8"},
        // X a X matches no shape: 5,7 and 9,7 are examined; 9,7 also makes a
        // four in column 9, completed at 9,6.
        {"no shape: two steps either side",
         {"............", "............", "............", "............", "............", "............",
          "............", "......X.X...", ".........X..", ".........X..", ".........X..", ".........O.."},
         "9,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position* pos = &boardFromRows(c.rows, OWN, OPPONENT);
        ScoredMove buffer[64];
        ScoredMove* end = trapPoints<OPPONENT>(*pos, squareOf(7, 7), buffer, buffer + 64);
        std::vector<Move> moves;
        for (ScoredMove* p = buffer; p < end; ++p) moves.push_back(p->move);
        EXPECT_EQ(squaresOf(moves), squaresFromText(c.expected)) << movesText(moves);
        for (Move m : moves) EXPECT_EQ(m & ~SQUARE_MASK, (1u << 12) | OPPONENT);
    }
}

TEST_F(Generators, ExpandKeyPointsKeepsTheEntryBits) {
    // Entry at 6,7, direction 0, key points at offsets -2 and +1, level 3, code 7.
    const Move record = squareOf(6, 7) | OWN | (0u << 12) | ((1u << 3 | 1u << 6) << 14) | (3u << 25) | (7u << 27);
    ScoredMove buffer[4];
    ScoredMove* end = expandKeyPoints(record, buffer, buffer + 4);
    ASSERT_EQ(end - buffer, 2);
    EXPECT_EQ(buffer[0].move, (record & ~SQUARE_MASK) | squareOf(4, 7));
    EXPECT_EQ(buffer[1].move, (record & ~SQUARE_MASK) | squareOf(7, 7));
}

// A 20 x 20 board tiled with short lines of both colours: hundreds of threat
// entries, far beyond positions from play. The generators stop at the end of
// the selector's buffer and write nothing past it; the root list takes the
// whole attack and quiet output.
TEST_F(Generators, DenseBoardStaysInsideTheBuffers) {
    Position* pos = &sharedPosition(0);
    for (uint32_t restricted : {OWN, OPPONENT}) {
        SCOPED_TRACE(::testing::Message() << "restricted " << restricted);
        pos->create(20, 20);
        pos->setBlackSide(restricted);
        for (uint32_t x = 0; x < 20; ++x)
            for (uint32_t y = 0; y < 20; ++y)
                if (x % 3 == 1) pos->doMove(squareOf(x, y) | (y % 3 == 1 ? OPPONENT : OWN));
        ASSERT_EQ(pos->count(OWN, CODE_FIVE_ON_BOARD) + pos->count(OPPONENT, CODE_FIVE_ON_BOARD), 0);
        size_t largest = 0;
        for (uint32_t toMove : {OWN, OPPONENT}) {
            pos->ownToMove = toMove == OWN;
            for (Kind kind : {Kind::Attack, Kind::Defence, Kind::Quiet}) {
                SCOPED_TRACE(::testing::Message() << kindName(kind) << " to move " << toMove);
                const std::vector<Move> full = generate(*pos, kind);
                largest = std::max(largest, full.size());
                if (kind == Kind::Attack) {
                    EXPECT_LE(full.size(), size_t(MAX_ATTACK_MOVES));
                }

                constexpr int GUARD = 16;
                static ScoredMove buffer[MAX_GENERATED_MOVES + GUARD];
                for (ScoredMove& m : buffer) m = {0xDEADBEEF, 0};
                ScoredMove* const limit = buffer + MAX_GENERATED_MOVES;
                ScoredMove* end = kind == Kind::Attack    ? generateAttack(*pos, buffer, limit)
                                  : kind == Kind::Defence ? generateDefence(*pos, buffer, limit)
                                                          : generateQuiet(*pos, buffer, limit);
                ASSERT_LE(end, limit);
                for (int k = 0; k < GUARD; ++k) EXPECT_EQ(limit[k].move, 0xDEADBEEF);
                if (kind == Kind::Defence) continue;
                // Attack and quiet lists that do not fit are cut: what fits is a
                // prefix of the full list (the restricted filter keeps order).
                ASSERT_LE(size_t(end - buffer), full.size());
                for (ScoredMove* p = buffer; p < end; ++p) EXPECT_EQ(p->move, full[size_t(p - buffer)]);
            }

            static CandidateMoveList list;
            generateCandidateMoves(*pos, false, list);
            std::vector<Move> both = generate(*pos, Kind::Attack);
            for (Move m : generate(*pos, Kind::Quiet)) both.push_back(m);
            std::vector<Square> listed;
            for (const ScoredMove& sm : list) listed.push_back(sm.move & SQUARE_MASK);
            EXPECT_EQ(distinctSorted(listed).size(), listed.size());
            EXPECT_EQ(distinctSorted(listed), distinctSorted(squaresOf(both)));
        }
        EXPECT_GT(largest, size_t(MAX_GENERATED_MOVES)) << "the board should overflow the node buffer";
    }
}

}  // namespace
