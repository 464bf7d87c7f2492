#include <gtest/gtest.h>

#include "solver/threat_solver.h"
#include "solver/win_checker.h"
#include "support/board_diagram.h"
#include "support/solver_helpers.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// 'x' is OWN, 'o' OPPONENT on a 15 x 15 board; `restricted` is the colour the
// Renju restrictions bind (Black).
struct SolveCase {
    const char* name;
    std::vector<std::string> diagram;
    uint32_t restricted;
    bool ownToMove;
    ThreatKind kind;
    SolveOutcome expected;
    size_t maxLineLength;  // for wins: the line is no longer than this
};

void PrintTo(const SolveCase& c, std::ostream* out) { *out << c.name; }

// Black's double four at (7,7): a row of three closed by White at (3,7) and a
// column of three closed at (7,3).
const std::vector<std::string> DOUBLE_FOUR_POINT = {
    "", "", "", ".......o", ".......x", ".......x", ".......x", "...oxxx",
};
// Black's double four at (7,7) again (the column closed at (7,8) now), and a
// White diagonal (3,3)-(5,5) closed by Black at (2,2): White's four at (6,6)
// has its five square at (7,7).
const std::vector<std::string> FOUR_ONTO_DOUBLE_FOUR = {
    "", "", "..x", "...o", "....o..x", ".....o.x", ".......x", "...oxxx", ".......o",
};
// Six cells (1..3, 5..7 of row 7) with the gap at (4,7): filling it makes six.
const std::vector<std::string> OVERLINE_GAP = {"", "", "", "", "", "", "", "oxxx.xxxo", "", "", "", "", "", "", "o"};
// A four-three: the column (7,4)-(7,6) closed at (7,3), and (8,7), (9,7).
const std::vector<std::string> FOUR_THREE = {
    "", "", "", ".......o", ".......x", ".......x", ".......x", "........xx", "o.o...o...o",
};
// A double three at (5,6) and nothing that makes a four.
const std::vector<std::string> DOUBLE_THREE = {"", "", "", "", ".....x", ".....x", "......xx", "", "o.o.....o.o"};
const std::vector<std::string> SCATTERED = {"", "", "", "", "", "", "......x", ".......o", "....x...o", "", "......o.x"};

const SolveCase CASES[] = {
    {"fourThreeIsVcf", FOUR_THREE, OWN, true, ThreatKind::VCF, SolveOutcome::Win, 5},
    {"fourThreeIsFoundByVct", FOUR_THREE, OWN, true, ThreatKind::VCT, SolveOutcome::Win, 5},
    {"doubleThreeOfWhiteHasNoVcf", DOUBLE_THREE, OPPONENT, true, ThreatKind::VCF, SolveOutcome::NoWin, 0},
    {"doubleThreeOfWhiteIsVct", DOUBLE_THREE, OPPONENT, true, ThreatKind::VCT, SolveOutcome::Win, 5},
    {"scatteredStonesHaveNoVcf", SCATTERED, OWN, true, ThreatKind::VCF, SolveOutcome::NoWin, 0},
    {"scatteredStonesHaveNoVct", SCATTERED, OWN, true, ThreatKind::VCT, SolveOutcome::NoWin, 0},
    // Black may not make its double four; White may, and wins at once.
    {"blackDoubleFourIsForbidden", DOUBLE_FOUR_POINT, OWN, true, ThreatKind::VCF, SolveOutcome::NoWin, 0},
    {"whiteDoubleFourWins", DOUBLE_FOUR_POINT, OPPONENT, true, ThreatKind::VCF, SolveOutcome::Win, 3},
    // White's four whose five square is Black's forbidden point cannot be
    // blocked; were Black unrestricted, its block would make a double four.
    {"whiteFourOntoForbiddenBlock", FOUR_ONTO_DOUBLE_FOUR, OWN, false, ThreatKind::VCF, SolveOutcome::Win, 1},
    {"unrestrictedBlockRefutesTheFour", FOUR_ONTO_DOUBLE_FOUR, OPPONENT, false, ThreatKind::VCF, SolveOutcome::NoWin, 0},
    // Six in a row wins for White only.
    {"blackOverlineIsNoFive", OVERLINE_GAP, OWN, true, ThreatKind::VCT, SolveOutcome::NoWin, 0},
    {"whiteOverlineIsFive", OVERLINE_GAP, OPPONENT, true, ThreatKind::VCF, SolveOutcome::Win, 1},
};

class SolveCases : public ::testing::TestWithParam<SolveCase> {};

TEST_P(SolveCases, OutcomeAndCheckedLine) {
    const SolveCase& c = GetParam();
    auto pos = positionFromDiagram(c.diagram, c.restricted, c.ownToMove, 15, 15);
    const uint64_t key = pos->key();
    ThreatSolver solver(16);
    SolveLimits limits;
    limits.kind = c.kind;
    limits.timeMs = 0;
    limits.maxNodes = 2'000'000;
    const SolveResult r = solver.solve(*pos, limits);
    EXPECT_EQ(pos->key(), key);
    ASSERT_EQ(int(r.outcome), int(c.expected)) << lineText(r.line);
    if (r.outcome != SolveOutcome::Win) return;
    EXPECT_LE(r.line.size(), c.maxLineLength) << lineText(r.line);
    const CheckResult check = checkWin(*pos, r.line, solverAnswer(solver, limits));
    EXPECT_TRUE(check.confirmed) << lineText(r.line) << ": " << check.reason;
    EXPECT_EQ(pos->key(), key);
}

INSTANTIATE_TEST_SUITE_P(Positions, SolveCases, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Wins of at most a given number of attacker moves: both lines below take
// three (the four-three or the double three, the four, the five).
struct DepthCase {
    const char* name;
    std::vector<std::string> diagram;
    uint32_t restricted;
    ThreatKind kind;
    int maxAttackerMoves;
    bool found;
};

void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }

const DepthCase DEPTH_CASES[] = {
    {"fourThreeNeedsThreeMoves", FOUR_THREE, OWN, ThreatKind::VCF, 2, false},
    {"fourThreeInThreeMoves", FOUR_THREE, OWN, ThreatKind::VCF, 3, true},
    {"doubleThreeNeedsThreeMoves", DOUBLE_THREE, OPPONENT, ThreatKind::VCT, 2, false},
    {"doubleThreeInThreeMoves", DOUBLE_THREE, OPPONENT, ThreatKind::VCT, 3, true},
    {"doubleThreeWithRoomToSpare", DOUBLE_THREE, OPPONENT, ThreatKind::VCT, 6, true},
};

class DepthCases : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthCases, WinOnlyWithinTheMoveLimit) {
    const DepthCase& c = GetParam();
    auto pos = positionFromDiagram(c.diagram, c.restricted, true, 15, 15);
    ThreatSolver solver(16);
    SolveLimits limits;
    limits.kind = c.kind;
    limits.timeMs = 0;
    limits.maxNodes = 2'000'000;
    limits.maxAttackerMoves = c.maxAttackerMoves;
    const SolveResult r = solver.solve(*pos, limits);
    if (!c.found) {
        // A line cut by the limit proves nothing about longer ones.
        EXPECT_EQ(int(r.outcome), int(SolveOutcome::Unknown)) << lineText(r.line);
        return;
    }
    ASSERT_EQ(int(r.outcome), int(SolveOutcome::Win));
    EXPECT_LE(r.line.size(), size_t(2 * c.maxAttackerMoves - 1)) << lineText(r.line);
    limits.maxAttackerMoves = 0;
    EXPECT_TRUE(checkWin(*pos, r.line, solverAnswer(solver, limits)).confirmed) << lineText(r.line);
}

INSTANTIATE_TEST_SUITE_P(Positions, DepthCases, ::testing::ValuesIn(DEPTH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Claims the checker must turn down: the attacker's moves, and the answer it
// gets off the line (none).
struct FalseClaim {
    const char* name;
    std::vector<std::string> diagram;
    uint32_t restricted;
    bool ownToMove;
    std::vector<Square> line;
};

void PrintTo(const FalseClaim& c, std::ostream* out) { *out << c.name; }

const FalseClaim FALSE_CLAIMS[] = {
    {"blackPlaysItsDoubleFour", DOUBLE_FOUR_POINT, OWN, true, {squareOf(7, 7)}},
    {"blackPlaysItsDoubleThree", DOUBLE_THREE, OWN, true, {squareOf(5, 6)}},
    {"blockOnTheFiveSquareIsAllowed", FOUR_ONTO_DOUBLE_FOUR, OPPONENT, false, {squareOf(6, 6)}},
    // A four the defender blocks, and then nothing.
    {"fourWithoutFollowUp", FOUR_THREE, OWN, true, {squareOf(10, 7), squareOf(11, 7)}},
    // A three answered on one side only: the defender may take the double-three
    // point (5,6) instead, and nothing answers that.
    {"defenderDeviates", DOUBLE_THREE, OPPONENT, true, {squareOf(5, 3), squareOf(5, 2), squareOf(5, 6)}},
    {"blackOverlineIsNoWin", OVERLINE_GAP, OWN, true, {squareOf(4, 7)}},
};

class FalseClaims : public ::testing::TestWithParam<FalseClaim> {};

TEST_P(FalseClaims, Rejected) {
    const FalseClaim& c = GetParam();
    auto pos = positionFromDiagram(c.diagram, c.restricted, c.ownToMove, 15, 15);
    const uint64_t key = pos->key();
    const CheckResult check = checkWin(*pos, c.line, [](Position&) { return Square(SQUARE_MASK); });
    EXPECT_FALSE(check.confirmed);
    EXPECT_FALSE(check.reason.empty());
    EXPECT_EQ(pos->key(), key);
}

INSTANTIATE_TEST_SUITE_P(Lines, FalseClaims, ::testing::ValuesIn(FALSE_CLAIMS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
