#include "search/root_solver.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/move_record.h"
#include "search/parameters.h"
#include "search/reductions.h"
#include "search/thread.h"
#include "search/tt.h"
#include "solver/win_checker.h"
#include "support/board_diagram.h"
#include "support/search_test_util.h"
#include "support/solver_helpers.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// A game of the engine's (Black first, 15 x 15) where White, to move, wins by
// fours and threes (its first move m4); Black, after that move, is lost.
const char* const WHITE_WINS =
    "h8h9h10g8i9j10g9i10f7j8j9f8i7j6h7g7i5i8h5g5i4g6g4i6k6h4f6j5j4i3j7f10l5k4l3l2g11k7i11i12j11h11e11j12g10g12f"
    "12e13f13d10e9m9l10j2k1k12h12m12l12m10n3";

std::unique_ptr<Position> positionOf(const std::string& record) {
    std::unique_ptr<Position> pos = positionFromDiagram({}, OWN, true, 15, 15);
    const std::vector<Square> stones = *parseRecord(record, 15, 15);
    for (size_t k = 0; k < stones.size(); ++k) pos->doMove(stones[k] | (k % 2 ? OPPONENT : OWN));
    return pos;
}

std::vector<Square> squaresOf(const std::vector<Move>& pv) {
    std::vector<Square> squares;
    for (Move m : pv) squares.push_back(squareOfMove(m));
    return squares;
}

class RootSolverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initTables();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
        threadPool.resizePool(1);
    }
    void SetUp() override { saved = searchParams; }
    void TearDown() override { searchParams = saved; }

    static SearchThread& main() { return threadPool.mainThread(); }

    // A fresh search of `pos` to `depth`, nothing carried over from the last one.
    static const RootCandidate& searchFresh(const Position& pos, int depth) {
        transpositionTable.clear();
        threadPool.awaitSearchEnd();
        clearRootProofs(main());
        searchToDepth(pos, depth);
        return main().rootCandidates.at(0);
    }

    SearchParameters saved;
};

TEST_F(RootSolverTest, AWinTheSearchDoesNotSeeIsTakenWithItsCheckedLine) {
    std::unique_ptr<Position> pos = positionOf(WHITE_WINS);
    searchParams.rootWinPermille = 0;
    EXPECT_LT(searchFresh(*pos, 2).score, SCORE_WIN_THRESHOLD) << "the search alone proves the win";

    searchParams.rootWinPermille = 100;
    const RootCandidate& best = searchFresh(*pos, 2);
    ASSERT_GE(best.score, SCORE_WIN_THRESHOLD);
    // The line holds against every defence, and the score counts its plies.
    ThreatSolver solver(16);
    SolveLimits limits;
    limits.timeMs = 0;
    limits.maxNodes = 1'000'000;
    const CheckResult check = checkWin(*pos, squaresOf(best.pv), solverAnswer(solver, limits));
    EXPECT_TRUE(check.confirmed) << lineText(squaresOf(best.pv)) << ": " << check.reason;
    EXPECT_GE(SCORE_WIN - best.score, int(best.pv.size()));
}

TEST_F(RootSolverTest, RefutedMovesLeaveTheSearchAndTheNextOneKeepsARealScore) {
    // Black is lost after White's m4; each iteration's best move is refuted.
    std::unique_ptr<Position> pos = positionOf(std::string(WHITE_WINS) + "m4");
    searchParams.rootWinPermille = 0;
    searchParams.rootRefutePermille = 0;
    const Move unrefuted = searchFresh(*pos, 2).pv.at(0);
    const size_t moves = main().rootCandidates.size();
    searchParams.rootRefutePermille = 100;
    searchFresh(*pos, 2);
    EXPECT_LT(main().rootCandidates.size(), moves);
    EXPECT_EQ(main().findRootCandidate(unrefuted, 0), nullptr) << "the best move of the search alone stays";
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        const RootCandidate& best = searchFresh(*pos, depth);
        EXPECT_GT(best.score, -SCORE_INFINITE);
        ASSERT_FALSE(best.pv.empty());
        EXPECT_TRUE(pos->mayPlay(squareOfMove(best.pv[0]), pos->sideToMove()));
    }
}

// The solver's table is megabytes: a main thread holds it only once a search
// runs with either purpose switched on.
TEST_F(RootSolverTest, TheSolverIsMadeOnlyForASearchThatUsesIt) {
    std::unique_ptr<Position> pos = positionOf(WHITE_WINS);
    struct Case {
        const char* name;
        int winPermille, refutePermille;
        bool solver;
    } cases[] = {{"both off", 0, 0, false}, {"the win on", 100, 0, true}, {"the refutation on", 0, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh main thread, as at start-up.
        threadPool.resizePool(0);
        threadPool.resizePool(1);
        threadPool.awaitSearchEnd();
        EXPECT_FALSE(main().solver) << "made before any search";
        searchParams.rootWinPermille = c.winPermille;
        searchParams.rootRefutePermille = c.refutePermille;
        transpositionTable.clear();
        searchToDepth(*pos, 2);
        EXPECT_EQ(bool(main().solver), c.solver);
        // The search answers either way; the solver proves the win when on.
        ASSERT_FALSE(main().rootCandidates.empty());
        EXPECT_EQ(main().rootCandidates[0].score >= SCORE_WIN_THRESHOLD, c.winPermille != 0);
    }
}

}  // namespace
