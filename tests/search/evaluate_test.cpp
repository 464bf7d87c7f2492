#include "search/evaluate.h"

#include <gtest/gtest.h>

#include <random>

#include "eval/network_weights.h"
#include "support/search_test_util.h"

namespace vostrel {
namespace {

using test::positionFrom;

std::unique_ptr<Position> emptyBoard() {
    test::initTables();
    auto pos = std::make_unique<Position>();
    pos->create(15, 15);
    return pos;
}

TEST(Evaluate, EmptyBoardIsTheTruncatedOffset) {
    auto pos = emptyBoard();
    struct Case {
        int32_t offset;
        int ownToMove;  // evaluate with OWN to move; OPPONENT to move gives the negation
    } cases[] = {
        {42, -5},  // -42 / 8 = -5.25
        {7, 0},    // -7 / 8 truncates to 0, not -1
        {8, -1},
        {-7, 0},
        {-8, 1},
        {-2000000000, EVAL_LIMIT},  // clamped far from the proven-result range
        {2000000000, -EVAL_LIMIT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evaluate(*pos, c.offset), c.ownToMove) << c.offset;
        pos->doNullMove();
        EXPECT_EQ(evaluate(*pos, c.offset), -c.ownToMove) << c.offset;
        pos->undoNullMove();
    }
    EXPECT_EQ(evaluate(*pos, 0), 0);  // outside a search: no offset
}

TEST(Evaluate, CentreStoneCountsItsPatternScoreAndBonus) {
    auto pos = emptyBoard();
    int lone = 0;
    for (int d = 0; d < DIRECTION_COUNT; ++d) lone += int(patternScore(pos->slot(pos->centreSquare(), d), OWN));
    pos->doMove(pos->centreSquare() | OWN);
    // evalSum 7 * lone + 806 (the centre's bonus) for OWN; no square has a weighted code yet.
    EXPECT_EQ(evaluate(*pos, 0), -((7 * lone + 806) / 8));
}

TEST(Evaluate, TheMoverWeighsItsThreatsMoreThanTheOpponent) {
    // OWN has an open three; its value to OWN is larger when OWN moves next.
    auto pos = positionFrom({"...............",
                             "...............",
                             "....o..........",
                             "...............",
                             "...............",
                             "...............",
                             "...............",
                             "......xxx......",
                             "...............",
                             "...............",
                             "...............",
                             "...............",
                             "...............",
                             "..........o....",
                             "..............."},
                            OWN, OPPONENT);
    int ownMoving = evaluate(*pos, 0);
    pos->doNullMove();
    int opponentMoving = -evaluate(*pos, 0);  // from OWN's side
    pos->undoNullMove();
    EXPECT_GT(ownMoving, opponentMoving);
    EXPECT_NE(ownMoving, opponentMoving);
}

// 'x' (restricted) has a double-three point at 7,7 that is forbidden to it.
const std::vector<std::string> FORBIDDEN_POINT = {
    "o..............",
    "...............",
    "...............",
    "...............",
    "...............",
    ".......x.......",
    ".......x.......",
    ".....xx........",
    "...............",
    "...............",
    "...............",
    "...............",
    "...............",
    "...............",
    "..............o"};

int weighted(const ForbiddenLines& lines) {
    return lines.sign * (lines.underFour * FORBIDDEN_UNDER_FOUR + lines.underThree * FORBIDDEN_UNDER_THREE +
                         lines.plain * FORBIDDEN_PLAIN);
}

TEST(ForbiddenPointTerm, CountsTheLinesOfEachForbiddenEntryWhileTheFreeSideMoves) {
    struct Expected {
        int underFour, underThree, plain, sign;
    };
    auto expectLines = [](const Position& pos, Expected e) {
        const ForbiddenLines lines = forbiddenLines(pos);
        EXPECT_EQ(lines.underFour, e.underFour);
        EXPECT_EQ(lines.underThree, e.underThree);
        EXPECT_EQ(lines.plain, e.plain);
        if (e.underFour + e.underThree + e.plain) {
            EXPECT_EQ(lines.sign, e.sign);
        }
        EXPECT_EQ(forbiddenPointTerm(pos), weighted(lines));
    };
    auto pos = positionFrom(FORBIDDEN_POINT, OWN, OWN);
    ASSERT_EQ(pos->squareCode(squareOf(7, 7), OWN), CODE_FORBIDDEN);
    expectLines(*pos, {0, 0, 0, 0});  // the restricted side is to move

    // Two threat entries (the two threes); each counts its two diagonal
    // directions, where the free side has nothing, in the first kind.
    pos->doNullMove();
    expectLines(*pos, {4, 0, 0, -1});
    pos->undoNullMove();

    // A free-side line through the point at three level in one diagonal.
    auto pos2 = positionFrom({"o..............",
                              "...............",
                              "...............",
                              "...............",
                              "...............",
                              ".......x.......",
                              ".......x.......",
                              ".....xx........",
                              "........o......",
                              ".........o.....",
                              "...............",
                              "...............",
                              "...............",
                              "...............",
                              "..............."},
                             OPPONENT, OWN);
    ASSERT_EQ(pos2->squareCode(squareOf(7, 7), OWN), CODE_FORBIDDEN);
    expectLines(*pos2, {2, 2, 0, -1});

    // The same with the colours exchanged: the free side is OWN, the sign flips.
    auto mirrored = positionFrom(test::swapColours(FORBIDDEN_POINT), OWN, OPPONENT);
    expectLines(*mirrored, {4, 0, 0, 1});
}

TEST(ForbiddenPointTerm, NothingWithoutForbiddenSquares) {
    auto pos = positionFrom(FORBIDDEN_POINT, OPPONENT, OPPONENT);  // 'x' unrestricted: a double three is allowed
    EXPECT_EQ(forbiddenPointTerm(*pos), 0);
}

struct DefendCase {
    const char* name;
    std::vector<std::string> rows;
    bool xRestricted;
    bool xMustDefend;  // with 'x' to move
    bool oMustDefend;  // with 'o' to move
};

const DefendCase DEFEND_CASES[] = {
    {"o has a five point",
     {"...............", "...............", "..xoooo........", "...............", "...............",
      "...............", "......x........", "...............", "...............", "...............",
      "...............", "...............", "...............", "...............", "..............."},
     false, true, false},
    {"o has an open three",
     {"...............", "...............", "...............", "..x............", "...............",
      "...............", "...............", ".....ooo.......", "...............", "...............",
      "...........x...", "...............", "...............", "...............", "..............."},
     true, true, false},
    {"o has a double-three point, x cannot make a four",
     {"...............", "...............", "...............", "..x............", "...............",
      ".......o.......", ".......o.......", ".....oo........", "...............", "...............",
      "...........x...", "...............", "...............", "...............", "..............."},
     true, true, false},
    {"x has a double-three point, o's is forbidden",
     {"...............", "...............", "....x..........", "....x..........", "..xx...........",
      ".......o.......", ".......o.......", ".....oo........", "...............", "...............",
      "...............", "...............", "...............", "...............", "..............."},
     false, false, true},
    {"quiet",
     {"...............", "...............", "...x...........", "...............", "...............",
      "...............", "...............", ".......o.......", "...............", "...............",
      "...............", "...........x...", "...............", "...............", "..............."},
     false, false, false},
    {"x's four would run through o's forbidden point",
     {"...............", "...............", "...x...........", "...............", "...............",
      ".......o.......", ".......o.......", ".....oo........", "........x......", ".........x.....",
      "..........x....", "...........o...", "...............", "...............", "..............."},
     false, false, true},
};

TEST(MustDefend, FollowsTheThreatsOfBothSides) {
    for (const DefendCase& c : DEFEND_CASES)
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swapped ? " (colours swapped)" : ""));
            uint32_t x = swapped ? OPPONENT : OWN;
            auto rows = swapped ? test::swapColours(c.rows) : c.rows;
            uint32_t restricted = c.xRestricted ? x : otherColour(x);
            auto xToMove = positionFrom(rows, x, restricted);
            auto oToMove = positionFrom(rows, otherColour(x), restricted);
            EXPECT_EQ(mustDefend(*xToMove), c.xMustDefend);
            EXPECT_EQ(mustDefend(*oToMove), c.oMustDefend);
            // The side argument asks for a side other than the one to move.
            EXPECT_EQ(mustDefend(*xToMove, otherColour(x)), c.oMustDefend);
        }
}

// The network was trained on Renju games: under the other rules the search's
// evaluation is the classical one with that rule's weights, whatever was chosen.
TEST(Evaluate, TheNetworkServesRenjuOnly) {
    std::string error;
    ASSERT_TRUE(loadEmbeddedNetwork(error)) << error;
    setEvaluationKind(EvaluationKind::Network);
    auto network = std::make_unique<NetworkAccumulator>();
    std::mt19937 rng(5);
    for (const Rule rule : ALL_RULES) {
        int networkValues = 0, positions = 0;
        for (int game = 0; game < 4; ++game) {
            auto pos = emptyBoard();
            pos->setRule(rule);
            // Random stones near the centre, as long as no five stands.
            for (int ply = 0; ply < 24; ++ply) {
                const Square s = squareOf(4 + uint32_t(rng() % 7), 4 + uint32_t(rng() % 7));
                const uint32_t mover = pos->sideToMove();
                if (!pos->isEmpty(s) || !pos->mayPlay(s, mover) || pos->squareCode(s, mover) == CODE_FIVE) continue;
                pos->doMove(s | mover);
                ++positions;
                if (evaluate(*pos, 0, *network) != evaluate(*pos, 0)) ++networkValues;
            }
        }
        if (rule.kind == RuleKind::RENJU)
            EXPECT_GT(networkValues, positions / 2);
        else
            EXPECT_EQ(networkValues, 0) << ruleName(rule);
    }
    setEvaluationKind(EvaluationKind::Classical);
}

}  // namespace
}  // namespace vostrel
