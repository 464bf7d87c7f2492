/*
 * Exercises the search driver end to end. Each test builds a board with positionFrom and starts
 * the shared threadPool through beginSearch. It then waits with awaitSearchEnd or ends the search
 * with requestStop. Afterwards it reads the main thread's finishedDepth, iterationDepth and
 * rootCandidates, or what a RecordingHost recorded. One-time suite setup fills the lookup,
 * reduction and transposition tables and a one-thread pool, and every test runs on that same
 * global state. Timed checks allow the test support's ANSWER_LATENESS or SEARCH_SLOWDOWN margin.
 */
#include "search/driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "search/answer.h"
#include "support/recording_host.h"
#include "search/reductions.h"
#include "support/search_test_util.h"
#include "search/thread.h"
#include "search/tt.h"
#include "support/timing.h"

using namespace vostrel;
using vostrel::test::positionFrom;
using vostrel::test::RecordingHost;

namespace {

// A quiet middle game on 15 x 15, OWN (restricted) to move.
const std::vector<std::string> MIDDLE_GAME = {
    "...............", "...............", "...............", "...............",
    "...............", "......o.x......", ".....x...o.....", "......xo.......",
    ".....o...x.....", "........o......", "....x..........", "...............",
    "...............", "...............", "...............",
};
// Fixture whose helpers all go through the global threadPool; tests read their results from its
// main thread after the search ends.
class DriverTest : public ::testing::Test {
protected:
    // Runs once before the first test. The transposition table and the pool built here are shared
    // by every test, so a test that resizes the pool must leave it as later tests expect.
    static void SetUpTestSuite() {
        vostrel::test::initTables();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
        // One thread; the pool-size test ends by asking for one again so later tests see the same
        // pool.
        threadPool.resizePool(1);
    }

    static SearchThread& main() { return threadPool.mainThread(); }

    // Runs a search to its end and returns its wall time in ms.
    static int64_t searchToEnd(const Position& pos, SearchLimits limits, SearchHost* host = nullptr) {
        // startTime is set on the by-value copy just before beginSearch, so time limits count from
        // this call and the returned duration covers the whole search.
        limits.startTime = nowMs();
        // The final false starts a normal, non-pondering search; the ponder tests pass true here.
        threadPool.beginSearch(pos, limits, host, false);
        threadPool.awaitSearchEnd();
        return nowMs() - limits.startTime;
    }
};

// A limit on iteration depth alone; every other SearchLimits field keeps its default.
SearchLimits depthLimit(int depth) {
    SearchLimits limits;
    limits.depth = depth;
    return limits;
}

// A game clock with timeLeft ms remaining, turnTime ms for this move and an expected game length
// of 200.
SearchLimits gameClock(int32_t timeLeft, int32_t turnTime) {
    SearchLimits limits;
    limits.time = timeLeft;
    limits.turnTime = turnTime;
    limits.expectedLength = 200;
    return limits;
}

TEST_F(DriverTest, OneEmptySquareIsSearchedForOneIteration) {
    // A full 5 x 5 board with only (4,4) empty; OPPONENT moves and OWN is restricted.
    const std::vector<std::string> rows = {"xxoox", "ooxxo", "xxoox", "ooxxo", "xxoo."};
    auto pos = positionFrom(rows, OPPONENT, OWN);
    // Depth 10 is asked for, yet with a single root move the driver is expected to stop after one
    // iteration.
    searchToEnd(*pos, depthLimit(10));
    EXPECT_EQ(main().finishedDepth, 1);
    ASSERT_EQ(main().rootCandidates.size(), 1u);
    EXPECT_EQ(squareOfMove(main().rootCandidates[0].pv[0]), squareOf(4, 4));
    // A score other than -SCORE_INFINITE shows the lone move was really searched, unlike the
    // five-on-the-board case below.
    EXPECT_NE(main().rootCandidates[0].score, -SCORE_INFINITE);
}

TEST_F(DriverTest, DepthLimitStopsAfterThatDepth) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    searchToEnd(*pos, depthLimit(3));
    // Iterations 1 to 3 all finish, and no further iteration is completed.
    EXPECT_EQ(main().finishedDepth, 3);
    EXPECT_GT(threadPool.nodesSearched(), 0u);
    EXPECT_GE(main().rootCandidates[0].pv.size(), 1u);
}

TEST_F(DriverTest, SingleLegalMoveStopsAfterOneIteration) {
    // OWN must block the opponent's four at (7,7).
    const std::vector<std::string> rows = {
        "...............", "..x............", "...............", "...............",
        "...............", "...............", "...............", "..xoooo........",
        "...............", "...............", "...............", "...............",
        "............x..", "...............", "..x............",
    };
    auto pos = positionFrom(rows, OWN, OWN);
    // A million ms left and 100 s for the turn, so only the single-move rule can end the search
    // this quickly.
    const int64_t ms = searchToEnd(*pos, gameClock(1000000, 100000));
    EXPECT_EQ(main().finishedDepth, 1);
    EXPECT_EQ(squareOfMove(main().rootCandidates[0].pv[0]), squareOf(7, 7));
    // One iteration, far from the 100 s turn time.
    EXPECT_LT(ms, 1000 * vostrel::test::SEARCH_SLOWDOWN);
}

TEST_F(DriverTest, TurnTimeBoundsTheSearch) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    constexpr int32_t TURN_MS = 1000;
    // With a billion ms left, the 1000 ms turn time is the only bound; the search may overrun it
    // by at most ANSWER_LATENESS.
    const int64_t ms = searchToEnd(*pos, gameClock(1000000000, TURN_MS));
    EXPECT_LE(ms, TURN_MS + vostrel::test::ANSWER_LATENESS.count());
    EXPECT_GE(ms, 100);  // the plan gives this move a real share of the turn
    EXPECT_GT(main().finishedDepth, 0);
}

TEST_F(DriverTest, StopFlagEndsAnUntimedSearchAtOnce) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    SearchLimits limits;
    // Untimed, with no depth, node or time limit set, so only requestStop can end this search.
    limits.untimed = 1;
    limits.startTime = nowMs();
    RecordingHost host;
    threadPool.beginSearch(*pos, limits, &host, false);
    // 300 ms of searching, after which the host must still have received no answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host.answer, 0xFFFFFFFFu) << "an untimed search waits to be stopped";
    const int64_t stopAt = nowMs();
    // From the stop, awaitSearchEnd must return within ANSWER_LATENESS, and the answer must be the
    // best root candidate's first move.
    threadPool.requestStop();
    threadPool.awaitSearchEnd();
    EXPECT_LE(nowMs() - stopAt, vostrel::test::ANSWER_LATENESS.count());
    EXPECT_EQ(host.answer, main().rootCandidates[0].pv[0]);
}

TEST_F(DriverTest, PonderSearchWaitsForTheHitThenEndsOnTime) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    // A 200 ms turn time, which the 400 ms sleep below outlasts while the search is pondering.
    SearchLimits limits = gameClock(100000, 200);
    limits.startTime = nowMs();
    threadPool.beginSearch(*pos, limits, nullptr, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(threadPool.stopRequested()) << "a ponder search outlives its time";
    const int64_t hitAt = nowMs();
    // With 400 ms gone against a 200 ms turn, the search must end within ANSWER_LATENESS once the
    // flag is cleared.
    main().ponder.exchange(false);  // the ponder hit; the turn time is long gone
    threadPool.awaitSearchEnd();
    EXPECT_LE(nowMs() - hitAt, vostrel::test::ANSWER_LATENESS.count());
    EXPECT_GE(hitAt - limits.startTime, 400);
}

TEST_F(DriverTest, NodeLimitIsCheckedEveryFewNodes) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    SearchLimits limits;
    limits.nodes = 5000;  // the clock is read every 4 nodes
    searchToEnd(*pos, limits);
    // Worked bound: the search stops at 5000 nodes or a little past, and the test allows at most
    // 199 extra.
    EXPECT_GE(threadPool.nodesSearched(), 5000u);
    EXPECT_LT(threadPool.nodesSearched(), 5200u);
    EXPECT_GT(main().finishedDepth, 0);
}

TEST_F(DriverTest, PoolHoldsOneToFourThreadsPerHardwareThread) {
    // The largest pool is four per hardware thread, counting one hardware thread when
    // hardware_concurrency reports 0.
    const size_t most = 4 * std::max(1u, std::thread::hardware_concurrency());
    struct Case {
        int asked;
        size_t held;
    } cases[] = {{3, 3}, {0, 0}, {-2, 1}, {100000, most}, {1, 1}};
    for (const Case& c : cases) {
        threadPool.resizePool(c.asked);
        EXPECT_EQ(threadPool.count(), c.held) << c.asked;
    }
    // The new thread is idle and searches at once.
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    // After all the resizing, a search on the new one-thread pool must still finish depth 2.
    searchToEnd(*pos, depthLimit(2));
    EXPECT_EQ(main().finishedDepth, 2);
}

TEST_F(DriverTest, FiveOnTheBoardStillAnswersAnEmptySquareThroughAHost) {
    const std::vector<std::string> rows = {
        ".........", ".ooooo...", ".........", "..x.x.x..", ".........",
        "..x...x..", ".........", ".........", ".........",
    };
    // A 9 x 9 board where 'o' already has five in a row; OWN is to move and restricted.
    auto pos = positionFrom(rows, OWN, OWN);
    RecordingHost host;
    searchToEnd(*pos, depthLimit(5), &host);
    // No root move and no search, but an engine that must answer plays a legal square.
    EXPECT_NE(host.answer, NO_MOVE);
    EXPECT_TRUE(isPlayableBy(*pos, host.answer, OWN)) << host.answer;
    // A best score of -SCORE_INFINITE and iterationDepth 0 show that no iteration ran.
    EXPECT_EQ(main().rootCandidates[0].score, -SCORE_INFINITE);
    EXPECT_EQ(main().iterationDepth, 0);

    // Without a host (the swap chain) nothing is made up: the chain ends on NO_MOVE.
    searchToEnd(*pos, depthLimit(5), nullptr);
    EXPECT_EQ(main().rootCandidates[0].pv[0], NO_MOVE);
}

TEST_F(DriverTest, AnswersThroughTheHostInOrder) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    RecordingHost host;
    searchToEnd(*pos, depthLimit(4), &host);
    const std::vector<std::string> events = host.events();
    // For depth 4: two searching-on events, four iteration events (one per depth), then one
    // answer, in that order.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0], "searching on");  // raised by beginSearch before the wake-up
    EXPECT_EQ(events[1], "searching on");
    for (int i = 2; i < 6; ++i) EXPECT_EQ(events[i], "iteration") << i;
    EXPECT_EQ(events[6], "answer");
    EXPECT_EQ(host.answer, main().rootCandidates[0].pv[0]);
    EXPECT_EQ(host.final.move, host.answer);
    EXPECT_TRUE(host.final.ranked);
    EXPECT_FALSE(host.final.exclusionsIgnored);
    EXPECT_EQ(host.final.score, main().rootCandidates[0].score);
    EXPECT_EQ(host.final.depth, main().iterationDepth);
    // The final report points at the main thread's own position object.
    EXPECT_EQ(host.final.root, main().position.get());
    // The final report: full window, the last iteration's depth, the answer first.
    const IterationReport& report = host.final.report;
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0].depth, main().iterationDepth);
    EXPECT_EQ(report.lines[0].bound, ScoreBound::EXACT);
    // With a single line, the reported PV is exactly the best candidate's PV.
    EXPECT_EQ(report.lines[0].pv, main().rootCandidates[0].pv);
    EXPECT_EQ(report.lineCount, 1u);
    EXPECT_EQ(report.boardWidth, 15u);
    EXPECT_GT(report.nodes, 0u);
    // The report's selectiveDepth equals the main thread's maxPlyReached.
    EXPECT_EQ(report.selectiveDepth, main().maxPlyReached);
}

TEST_F(DriverTest, EachFinishedIterationIsReported) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    RecordingHost host;
    // Depth 3 gives one report per finished iteration, at depths 1, 2 and 3 in order.
    searchToEnd(*pos, depthLimit(3), &host);
    ASSERT_EQ(host.iterations.size(), 3u);
    uint64_t nodes = 0;
    for (size_t i = 0; i < host.iterations.size(); ++i) {
        const IterationReport& report = host.iterations[i];
        ASSERT_FALSE(report.lines.empty());
        EXPECT_EQ(report.lines[0].depth, int(i) + 1);
        // Each report's bestMove is the first move of its first line.
        EXPECT_EQ(report.bestMove, report.lines[0].pv[0]);
        EXPECT_GE(report.nodes, nodes) << "nodes only grow";
        nodes = report.nodes;
    }
    EXPECT_EQ(host.iterations.back().bestMove, host.answer) << "no stop: the last iteration's best is played";
    EXPECT_EQ(host.events().back(), "answer");
}

TEST_F(DriverTest, StoppedPonderSearchEndsSilently) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    RecordingHost host;
    // The host is told it is pondering, and the search below starts with the ponder flag set.
    host.pondering = true;
    SearchLimits limits = gameClock(100000, 5000);
    limits.startTime = nowMs();
    threadPool.beginSearch(*pos, limits, &host, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stopped after 100 ms, well inside the 5000 ms turn, while still pondering.
    threadPool.requestStop();
    threadPool.awaitSearchEnd();
    const std::vector<std::string> events = host.events();
    ASSERT_FALSE(events.empty());
    // A stopped ponder search ends on "ponder ended" and never sends an answer.
    EXPECT_EQ(events.back(), "ponder ended");
    EXPECT_EQ(host.answer, 0xFFFFFFFFu);
}

TEST_F(DriverTest, MultiplePrincipalVariations) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    SearchLimits limits = depthLimit(2);
    // Three lines are searched; rootCandidates 0 to 2 must match the three report lines in order.
    limits.multiPV = 3;
    RecordingHost host;
    searchToEnd(*pos, limits, &host);
    const IterationReport& report = host.final.report;
    EXPECT_EQ(report.lineCount, 3u);
    ASSERT_EQ(report.lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(report.lines[i].depth, 3);
        EXPECT_EQ(report.lines[i].pv, main().rootCandidates[i].pv);
    }
    // The candidates are kept in non-increasing score order.
    EXPECT_GE(main().rootCandidates[0].score, main().rootCandidates[1].score);
    EXPECT_GE(main().rootCandidates[1].score, main().rootCandidates[2].score);
}


}  // namespace
