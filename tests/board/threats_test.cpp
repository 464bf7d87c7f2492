#include <gtest/gtest.h>

#include "board/position_verifier.h"
#include "board/threats.h"
#include "support/board_diagram.h"

using namespace vostrel;
using vostrel::test::positionFromDiagram;

namespace {

// 'x' is OWN, 'o' OPPONENT, on a 15 x 15 board; OWN is to move unless noted.
struct ThreatCheckCase {
    const char* name;
    std::vector<std::string> diagram;
    uint32_t restricted;
    bool ownToMove;
    int expected;
};

// What GoogleTest shows for the parameter: its name, not its bytes.
void PrintTo(const ThreatCheckCase& c, std::ostream* out) { *out << c.name; }

const ThreatCheckCase CASES[] = {
    {"fiveOnBoardForMover", {"", "", "..xxxxx", "..oooo"}, OPPONENT, true, 1},
    {"fiveOnBoardForOpponent", {"", "", "..xxxxx", "..oooo.o"}, OPPONENT, false, -1},
    {"moverCompletesFive", {"", "", "", "", "", "", "", "..oxxxx.", "...oo.o"}, OWN, true, 2},
    {"opponentHasTwoFivePoints", {"", "", "", "", "", "", "", "...oooo", ".x...x.x"}, OWN, true, -3},
    // The opponent's only five point is the restricted mover's double three.
    {"fivePointIsForbiddenForMover",
     {"x", ".o", "..o", "...o.x", "....ox", "......xx"}, OWN, true, -3},
    // The same shape for an unrestricted mover: its block makes a double three,
    // and the opponent can stop only one of them.
    {"fivePointBlockedIntoDoubleThree",
     {"x", ".o", "..o", "...o.x", "....ox", "......xx"}, OPPONENT, true, 6},
    {"moverHasOpenFourPoint", {"", "", "", "", "", "", "", ".....xxx", "..o.o..o"}, OWN, true, 4},
    // Four-three: the four is blocked, the three becomes an open four, which wins.
    {"fourThree",
     {"", "", "", ".......o", ".......x", ".......x", ".......x", "........xx", "o.o...o...o"},
     OWN, true, 6},
    {"oneOpenThreeIsNotProven",
     {"", "", "", ".....ooo", "", "", "", "", "", "", "", "", "", "", "x............x"}, OPPONENT, true, 0},
    {"twoOpenThreesWin",
     {"", "", "", ".....ooo", "", "", "", "", "...........o", "...........o", "...........o", "",
      "", "", "x............x"},
     OPPONENT, true, -5},
    // Unrestricted mover with a double three, opponent without any four: 6.
    {"doubleThreeOfUnrestricted", {"", "", "", "", ".....x", ".....x", "......xx", "", "o.o.....o.o"},
     OPPONENT, true, 6},
    // The restricted opponent cannot block on its own forbidden point, where the
    // mover makes a four.
    {"trapOnForbiddenPoint",
     {"", ".o", "..x", "...x.o", "....xo", "......oo"}, OPPONENT, true, 4},
};

class ThreatChecks : public ::testing::TestWithParam<ThreatCheckCase> {};

TEST_P(ThreatChecks, DistanceForTheSideToMove) {
    const ThreatCheckCase& c = GetParam();
    auto pos = positionFromDiagram(c.diagram, c.restricted, c.ownToMove, 15, 15);
    const uint64_t key = pos->key();
    const int depth = pos->stackDepth();
    EXPECT_EQ(threatCheck(*pos), c.expected);
    // The check takes back every move it tries.
    EXPECT_EQ(pos->key(), key);
    EXPECT_EQ(pos->stackDepth(), depth);
    EXPECT_TRUE(verifyPosition(*pos).empty());
}

INSTANTIATE_TEST_SUITE_P(Tactics, ThreatChecks, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Trap, NeedsARestrictedOpponentForbiddenPointWithAFourOfTheMover) {
    const std::vector<std::string> rows = {"", ".o", "..x", "...x.o", "....xo", "......oo"};
    auto pos = positionFromDiagram(rows, OPPONENT, true, 15, 15);
    const Square point = squareOf(5, 5);
    ASSERT_TRUE(isForbidden(*pos, point));
    ASSERT_EQ(pos->squareCode(point, OWN), CODE_FOUR);
    EXPECT_TRUE(trap(*pos));
    // Without the forbidden point (the opponent unrestricted) there is no trap.
    auto plain = positionFromDiagram(rows, OWN, true, 15, 15);
    EXPECT_FALSE(trap(*plain));
}

}  // namespace
