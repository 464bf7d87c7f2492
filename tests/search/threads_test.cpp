// Several search threads on one root: the helpers' depth schedules, the thread
// whose answer is played, node counts and limits over all threads, and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "search/answer.h"
#include "search/driver.h"
#include "search/reductions.h"
#include "search/thread.h"
#include "search/tt.h"
#include "support/search_test_util.h"
#include "support/timing.h"

using namespace vostrel;
using vostrel::test::positionFrom;

namespace {

// Sets the pool size for each fixture test, so threads 1 to 3 are helpers; the answer-thread cases
// below give exactly three helper depths and scores to match.
constexpr int THREADS = 4;

// A quiet middle game on 15 x 15, OWN (restricted) to move.
const std::vector<std::string> MIDDLE_GAME = {
    "...............", "...............", "...............", "...............",
    "...............", "......o.x......", ".....x...o.....", "......xo.......",
    ".....o...x.....", "........o......", "....x..........", "...............",
    "...............", "...............", "...............",
};

class ThreadsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any of its searches. The pool size is set per test in
    // SetUp instead.
    static void SetUpTestSuite() {
        vostrel::test::initTables();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
    }
    void SetUp() override { threadPool.resizePool(THREADS); }
    // After each test the pool goes back to a single thread.
    void TearDown() override { threadPool.resizePool(1); }

    static SearchThread& main() { return threadPool.mainThread(); }

    // Takes limits by value so it can stamp the start time on its own copy. beginSearch starts
    // every thread, and awaitSearchEnd blocks until the search has ended.
    static void searchToEnd(const Position& pos, SearchLimits limits) {
        limits.startTime = nowMs();
        threadPool.beginSearch(pos, limits, nullptr, false);
        threadPool.awaitSearchEnd();
    }
};

// pattern(t) writes 'x' for each of depths 1 to 40 that thread t searches and '-' for each it
// skips. Helpers 1 to 20 must all differ, each must skip at least once, and none may skip five
// depths in a row. Helper 21 repeating helper 1 shows the schedules cycle every 20 helpers.
TEST(HelperSchedules, TwentyDifferentSchedulesNoneSkipsMoreThanFourDepthsInARow) {
    constexpr int DEPTHS = 40;
    auto pattern = [](int thread) {
        std::string p;
        for (int d = 1; d <= DEPTHS; ++d) p += skipsDepth(thread, d) ? '-' : 'x';
        return p;
    };
    EXPECT_EQ(pattern(0), std::string(DEPTHS, 'x'));  // the main thread searches every depth
    std::set<std::string> seen;
    for (int helper = 1; helper <= 20; ++helper) {
        const std::string p = pattern(helper);
        EXPECT_TRUE(seen.insert(p).second) << "helper " << helper << " repeats " << p;
        EXPECT_EQ(p.find("-----"), std::string::npos) << "helper " << helper << ": " << p;
        EXPECT_NE(p.find('-'), std::string::npos) << "helper " << helper << " never skips";
    }
    EXPECT_EQ(pattern(21), pattern(1));  // then the schedules start over
}

// The main thread must finish exactly depth 9, and no helper may go past it. Once the search has
// ended, each helper's published count must equal its own counter. The pool total must equal
// main's count plus every helper's, so no node is dropped or counted twice.
TEST_F(ThreadsTest, EveryThreadSearchesWithinTheDepthLimitAndTheNodesOfAllCount) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    SearchLimits limits;
    limits.depth = 9;
    searchToEnd(*pos, limits);
    EXPECT_EQ(main().finishedDepth, 9);
    for (size_t i = 1; i < threadPool.count(); ++i) EXPECT_LE(threadPool.threads[i]->finishedDepth, 9) << i;
    ASSERT_FALSE(main().rootCandidates.empty());
    EXPECT_TRUE(isPlayableBy(*pos, main().rootCandidates[0].pv[0], OWN));
    uint64_t helperNodes = 0;
    for (size_t i = 1; i < threadPool.count(); ++i) {
        EXPECT_EQ(threadPool.threads[i]->publishedNodes.load(), threadPool.threads[i]->position->nodes) << i;
        helperNodes += threadPool.threads[i]->position->nodes;
    }
    EXPECT_GT(helperNodes, 0u);
    EXPECT_EQ(threadPool.nodesSearched(), main().position->nodes + helperNodes);
}

// The pool total must reach 200000 but stay below 400000, while main's own count stays below
// 200000. Main can stop short of the limit only if the helpers' nodes count toward it.
TEST_F(ThreadsTest, NodeLimitCountsTheHelpersNodes) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    // Long enough (about a tenth of a second on one thread) that helpers which
    // start late on a busy machine still search part of it, and that a main
    // thread kept waiting for a while lets them overshoot by far less than the limit.
    constexpr uint64_t NODE_LIMIT = 200000;
    SearchLimits limits;
    limits.nodes = NODE_LIMIT;
    searchToEnd(*pos, limits);
    // Uncounted helpers would search about as much as the main thread each.
    EXPECT_GE(threadPool.nodesSearched(), NODE_LIMIT);
    EXPECT_LT(threadPool.nodesSearched(), 2 * NODE_LIMIT);
    EXPECT_LT(main().position->nodes, NODE_LIMIT);
}

// In every case the main thread (index 0) wins unless a helper both finished deeper and scored
// higher. In "deeper and better", main has depth 7 and score 10. Helper 1 has depth 8 and score
// 11, so it wins; helper 2's score of 60 at depth 7 is not deeper. In "the deepest better one",
// helpers 2 and 3 both reach depth 9, and index 2 with score 30 is chosen over index 3 with 25. In
// the last case, helper 2 is deeper (1 against 0) but worse (-5 against 0), so main stays.
TEST_F(ThreadsTest, AHelpersAnswerIsPlayedOnlyWhenItIsDeeperAndBetter) {
    struct Case {
        const char* name;
        int mainDepth, mainScore;
        int helperDepth[3], helperScore[3];
        size_t chosen;
    } cases[] = {
        {"main deepest", 9, 10, {8, 8, 7}, {90, 90, 90}, 0},
        {"deeper but worse", 7, 10, {9, 8, 8}, {5, 10, 0}, 0},
        {"as deep and better", 7, 10, {7, 7, 6}, {50, 60, 99}, 0},
        {"deeper and better", 7, 10, {8, 7, 7}, {11, 60, 99}, 1},
        {"the deepest better one", 7, 10, {8, 9, 9}, {20, 30, 25}, 2},
        {"a helper without an iteration", 0, 0, {0, 1, 0}, {0, -5, 90}, 0},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < threadPool.count(); ++i) {
            SearchThread& t = *threadPool.threads[i];
            // Every thread gets the same first move, so the cases differ only in candidate 0's
            // score and each thread's finished depth.
            t.rootCandidates.assign(2, RootCandidate{});
            t.rootCandidates[0].pv = {squareOf(7, 7) | OWN};
            t.rootCandidates[0].score = i == 0 ? c.mainScore : c.helperScore[i - 1];
            t.finishedDepth = i == 0 ? c.mainDepth : c.helperDepth[i - 1];
        }
        EXPECT_EQ(threadPool.answerThread().index, int(c.chosen)) << c.name;
    }
}

// Each of 20 rounds starts a search that runs until stopped, stops it, and times how long
// requestStop plus awaitSearchEnd take. Main must still hold a playable first move after every
// stop.
TEST_F(ThreadsTest, StopEndsEveryThreadPromptly) {
    auto pos = positionFrom(MIDDLE_GAME, OWN, OWN);
    std::vector<int64_t> latencies;
    for (int round = 0; round < 20; ++round) {
        SearchLimits limits;
        limits.untimed = 1;  // searches until stopped
        limits.startTime = nowMs();
        threadPool.beginSearch(*pos, limits, nullptr, false);
        // The waits cycle through 20, 27, 34, 41 and 48 ms, so the stops land at different points
        // of the search.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + round % 5 * 7));
        const auto stopped = std::chrono::steady_clock::now();
        threadPool.requestStop();
        threadPool.awaitSearchEnd();
        latencies.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - stopped).count());
        ASSERT_FALSE(main().rootCandidates.empty());
        EXPECT_TRUE(isPlayableBy(*pos, main().rootCandidates[0].pv[0], OWN)) << round;
    }
    std::sort(latencies.begin(), latencies.end());
    // The slowest of the 20 stops must fit within ANSWER_LATENESS.
    EXPECT_LE(latencies.back(), vostrel::test::ANSWER_LATENESS.count());
    if (!vostrel::test::SANITIZED_BUILD) {
        // After sorting, index 10 of the 20 latencies is the median. It must be at most 50 ms,
        // except in sanitized builds.
        EXPECT_LE(latencies[latencies.size() / 2], 50);
    }
}

}  // namespace
