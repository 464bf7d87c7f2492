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
#include "support/text_match.h"
#include "search/tt.h"
#include "support/timing.h"

using namespace vostrel;
using vostrel::test::positionFrom;
using vostrel::test::matchesPattern;
using vostrel::test::RecordingHost;

namespace {

// A quiet middle game on 15 x 15, OWN (restricted) to move.
const std::vector<std::string> MIDDLE_GAME = {
    "...............", "...............", "...............", "...............",
    "...............", "......o.x......", ".....x...o.....", "......xo.......",
    ".....o...x.....", "........o......", "....x..........", "...............",
    "...............", "...............", "...............",
};
class DriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vostrel::test::initTables();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
        threadPool.resizePool(1, 1);
    }
    void SetUp() override { threadPool.multiPV = 1; }

    static SearchThread& main() { return threadPool.mainThread(); }

    // Runs a search to its end and returns its wall time in ms.
    static int64_t searchToEnd(const Position& pos, SearchLimits limits, SearchHost* host = nullptr) {
        limits.startTime = nowMs();
        threadPool.beginSearch(pos, limits, host, false);
        threadPool.awaitSearchEnd();
        return nowMs() - limits.startTime;
    }
};

SearchLimits depthLimit(int depth) {
    SearchLimits limits;
    limits.depth = depth;
    return limits;
}

SearchLimits gameClock(int32_t timeLeft, int32_t turnTime) {
    SearchLimits limits;
    limits.time = timeLeft;
    limits.turnTime = turnTime;
    limits.expectedLength = 200;
    return limits;
}

TEST_F(DriverTest, OneEmptySquareIsSearchedForOneIteration) {
    const std::vector<std::string> rows = {"xxoox", "ooxxo", "xxoox", "ooxxo", "xxoo."};
    auto pos = positionFrom(rows, OPPONENT, OWN);
    searchToEnd(*pos, depthLimit(10));
    EXPECT_EQ(main().finishedDepth, 1);
    ASSERT_EQ(main().rootCandidates.size(), 1u);
    EXPECT_EQ(squareOfMove(main().rootCandidates[0].pv[0]), squareOf(4, 4));
    EXPECT_NE(main().rootCandidates[0].score, -SCORE_INFINITE);
}

TEST_F(DriverTest, DepthLimitStopsAfterThatDepth) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    searchToEnd(*pos, depthLimit(3));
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
    const int64_t ms = searchToEnd(*pos, gameClock(1000000, 100000));
    EXPECT_EQ(main().finishedDepth, 1);
    EXPECT_EQ(squareOfMove(main().rootCandidates[0].pv[0]), squareOf(7, 7));
    // One iteration, far from the 100 s turn time.
    EXPECT_LT(ms, 1000 * vostrel::test::SEARCH_SLOWDOWN);
}

TEST_F(DriverTest, TurnTimeBoundsTheSearch) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    constexpr int32_t TURN_MS = 1000;
    const int64_t ms = searchToEnd(*pos, gameClock(1000000000, TURN_MS));
    EXPECT_LE(ms, TURN_MS + vostrel::test::ANSWER_LATENESS.count());
    EXPECT_GE(ms, 100);  // the plan gives this move a real share of the turn
    EXPECT_GT(main().finishedDepth, 0);
}

TEST_F(DriverTest, StopFlagEndsAnUntimedSearchAtOnce) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    SearchLimits limits;
    limits.untimed = 1;
    limits.startTime = nowMs();
    RecordingHost host;
    threadPool.beginSearch(*pos, limits, &host, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host.answer, 0xFFFFFFFFu) << "an untimed search waits to be stopped";
    const int64_t stopAt = nowMs();
    threadPool.requestStop();
    threadPool.awaitSearchEnd();
    EXPECT_LE(nowMs() - stopAt, vostrel::test::ANSWER_LATENESS.count());
    EXPECT_EQ(host.answer, main().rootCandidates[0].pv[0]);
}

TEST_F(DriverTest, PonderSearchWaitsForTheHitThenEndsOnTime) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    SearchLimits limits = gameClock(100000, 200);
    limits.startTime = nowMs();
    threadPool.beginSearch(*pos, limits, nullptr, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(threadPool.stopRequested()) << "a ponder search outlives its time";
    const int64_t hitAt = nowMs();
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
    EXPECT_GE(threadPool.nodesSearched(), 5000u);
    EXPECT_LT(threadPool.nodesSearched(), 5200u);
    EXPECT_GT(main().finishedDepth, 0);
}

TEST_F(DriverTest, PoolHoldsAtMostOneThread) {
    threadPool.resizePool(8, 3);
    EXPECT_EQ(threadPool.count(), 1u);
    EXPECT_EQ(threadPool.multiPV, 3u);
    threadPool.resizePool(0, 1);
    EXPECT_EQ(threadPool.count(), 0u);
    threadPool.resizePool(-2, 1);
    EXPECT_EQ(threadPool.count(), 1u);
    // The new thread is idle and searches at once.
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    searchToEnd(*pos, depthLimit(2));
    EXPECT_EQ(main().finishedDepth, 2);
}

TEST_F(DriverTest, FiveOnTheBoardStillAnswersAnEmptySquareThroughAHost) {
    const std::vector<std::string> rows = {
        ".........", ".ooooo...", ".........", "..x.x.x..", ".........",
        "..x...x..", ".........", ".........", ".........",
    };
    auto pos = positionFrom(rows, OWN, OWN);
    RecordingHost host;
    searchToEnd(*pos, depthLimit(5), &host);
    // No root move and no search, but an engine that must answer plays a legal square.
    EXPECT_NE(host.answer, NO_MOVE);
    EXPECT_TRUE(isPlayableBy(*pos, host.answer, OWN)) << host.answer;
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
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], "searching on");  // raised by beginSearch before the wake-up
    EXPECT_EQ(events[1], "searching on");
    EXPECT_TRUE(matchesPattern(events[2], "MESSAGE depth 5-# ev # n #* n/ms # tm # pv X*")) << events[2];
    EXPECT_EQ(events[3], "answer");
    EXPECT_EQ(events[4], "store");
    EXPECT_EQ(host.answer, main().rootCandidates[0].pv[0]);
    EXPECT_EQ(host.storedDepth, main().iterationDepth);
}

TEST_F(DriverTest, RealtimeReportInGuiModeWithDetails) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    SearchLimits limits = depthLimit(3);
    limits.yxMode = true;
    RecordingHost host;
    host.detail = true;
    searchToEnd(*pos, limits, &host);
    const std::vector<std::string> events = host.events();
    int refreshes = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] != "MESSAGE REALTIME REFRESH") continue;
        ++refreshes;
        EXPECT_EQ(events[i - 1].rfind("MESSAGE depth " + std::to_string(refreshes) + "-", 0), 0u);
        ASSERT_LT(i + 1, events.size());
        EXPECT_TRUE(matchesPattern(events[i + 1], "MESSAGE REALTIME BEST #,#"));
    }
    EXPECT_EQ(refreshes, 3);
    const Square best = squareOfMove(host.realtimeBest);
    EXPECT_EQ(events.back(), "store");
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "MESSAGE REALTIME BEST " + std::to_string(xOf(best)) + "," + std::to_string(yOf(best))),
              events.end());
}

TEST_F(DriverTest, StoppedPonderSearchEndsSilently) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    RecordingHost host;
    host.pondering = true;
    SearchLimits limits = gameClock(100000, 5000);
    limits.startTime = nowMs();
    threadPool.beginSearch(*pos, limits, &host, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    threadPool.requestStop();
    threadPool.awaitSearchEnd();
    const std::vector<std::string> events = host.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "ponder ended");
    EXPECT_EQ(host.answer, 0xFFFFFFFFu);
}

TEST_F(DriverTest, MultiplePrincipalVariations) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    threadPool.multiPV = 3;
    RecordingHost host;
    searchToEnd(*pos, depthLimit(2), &host);
    const std::vector<std::string> events = host.events();
    const std::string& info = events[2];
    EXPECT_NE(info.find(" multipv 1 "), std::string::npos);
    EXPECT_NE(info.find("\nMESSAGE depth 3-"), std::string::npos);
    EXPECT_NE(info.find(" multipv 3 "), std::string::npos);
    EXPECT_GE(main().rootCandidates[0].score, main().rootCandidates[1].score);
    EXPECT_GE(main().rootCandidates[1].score, main().rootCandidates[2].score);
}

// pvInfo on a hand-made thread state: no search involved.
class PvInfoTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
        SearchThread& t = main();
        t.position = std::make_unique<Position>();
        t.position->create(15, 15);
        t.position->copyFrom(*pos);
        t.position->nodes = 25000000;
        t.maxPlyReached = 9;
        t.limits.startTime = nowMs();
        t.rootCandidates.assign(3, RootCandidate{});
        const int scores[3][2] = {{120, 100}, {-8, 16}, {SCORE_WIN - 5, -SCORE_INFINITE}};
        for (int i = 0; i < 3; ++i) {
            t.rootCandidates[i].score = scores[i][0];
            t.rootCandidates[i].previousScore = scores[i][1];
            t.rootCandidates[i].pv = {squareOf(4 + i, 4) | OWN, squareOf(10, 10) | OPPONENT};
        }
    }
};

TEST_F(PvInfoTest, UnsearchedLinesShowThePreviousIteration) {
    threadPool.multiPV = 3;
    main().pvLine = 0;
    EXPECT_TRUE(matchesPattern(pvInfo(main(), 1, 0, 200), "depth 1-9 multipv 1 ev 30 n 25M n/ms # tm # pv Xe4 Ok10"));
    const std::string two = pvInfo(main(), 2, 0, 100);
    EXPECT_TRUE(matchesPattern(two,
                               "depth 2-9 multipv 1 ev 30 lowerbound n 25M n/ms # tm # pv Xe4 Ok10\n"
                               "MESSAGE depth 1-9 multipv 2 ev 4 n 25M n/ms # tm # pv Xf4 Ok10\n"
                               "MESSAGE depth 1-9 multipv 3 ev -M0 n 25M n/ms # tm # pv Xg4 Ok10"))
        << two;
    main().pvLine = 1;
    EXPECT_NE(pvInfo(main(), 2, 0, 100).find("multipv 2 ev -2 upperbound n"), std::string::npos);
}

TEST_F(PvInfoTest, SingleLineAndGuiNotation) {
    threadPool.multiPV = 1;
    main().pvLine = 1;
    main().limits.yxMode = true;
    main().position->nodes = 9999;
    const std::string text = pvInfo(main(), 7, -SCORE_INFINITE, SCORE_INFINITE);
    EXPECT_TRUE(matchesPattern(text, "depth 7-9 ev 30 n 9999 n/ms # tm # pv e11 k5")) << text;
    // A search that took no measurable time still reports a speed.
    main().limits.startTime = nowMs() + 1000;
    EXPECT_NE(pvInfo(main(), 7, -SCORE_INFINITE, SCORE_INFINITE).find(" n/ms 9999 "), std::string::npos);
}

}  // namespace
