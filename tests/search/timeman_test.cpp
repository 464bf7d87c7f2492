/*
 * Checks the time manager against fixed figures without running a search. planTime turns the
 * clock, turn time, increment, overhead, moves remaining, stone count and game start into a target
 * time and a hard time. clockCheckInterval and clockCheckStops decide how often a running search
 * reads the clock and when a read ends it, and stopTime reports the elapsed time at which that
 * happens. iterationTimeDecision judges each finished iteration from an IterationOutcome,
 * returning whether to stop and the time factor to carry on.
 */
#include "search/timeman.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace vostrel;

namespace {

// One planTime call per row: the inputs, then the expected target and hard times in ms.
struct PlanCase {
    const char* label;
    int32_t time, turnTime, increment, overhead, movesRemaining;
    int stones, gameStartCount;
    bool ponder;
    int64_t target, hard;
};

// Figures from an independent model of the allocation formula.
const PlanCase PLAN_CASES[] = {
    {"opening, 10 s left, 3 s per turn", 10000, 3000, 0, 0, 100, 0, 0, false, 273, 1672},
    {"move 20", 10000, 3000, 0, 0, 100, 20, 0, false, 217, 1373},
    {"move 20 pondering aims 30% higher", 10000, 3000, 0, 0, 100, 20, 0, true, 282, 1373},
    {"move 40, 80 to go", 10000, 3000, 0, 0, 80, 40, 0, false, 293, 1781},
    {"increment and large overhead", 180000, 30000, 2000, 175, 75, 50, 0, false, 10682, 30000},
    {"huge clock, 1 s per turn: the turn less 5 %", 2147483647, 1000, 0, 0, 85, 30, 0, false, 950, 950},
    {"huge clock, 200 ms per turn, pondering", 2147483647, 200, 0, 0, 85, 30, 0, true, 190, 190},
    {"huge clock and increment do not wrap", 2147483647, 2147483647, 2147483647, 0, 0, 30, 0,
     false, 2147483628, 2147483628},
    {"no time left", 0, 3000, 0, 0, 100, 0, 0, false, 1, 1},
    {"negative turn time", 10000, -5, 0, 0, 100, 0, 0, false, 1, 1},
    {"one millisecond", 1, 3000, 0, 0, 100, 0, 0, false, 1, 1},
    {"two milliseconds", 2, 2, 0, 0, 100, 20, 0, false, 1, 1},
};

// Every row also checks that the start time is copied from the limits and that the target never
// exceeds the hard time. Pondering at move 20 raises the target from 217 to 282 and leaves the
// hard time at 1373.
TEST(PlanTime, MatchesTheAllocationFigures) {
    for (const PlanCase& c : PLAN_CASES) {
        SearchLimits limits;
        limits.time = c.time;
        limits.turnTime = c.turnTime;
        limits.increment = c.increment;
        limits.overhead = c.overhead;
        limits.movesRemaining = c.movesRemaining;
        limits.startTime = 12345;
        TimeControl tc;
        planTime(tc, limits, c.stones, c.gameStartCount, c.ponder);
        EXPECT_EQ(tc.targetTime, c.target) << c.label;
        EXPECT_EQ(tc.hardTime, c.hard) << c.label;
        EXPECT_EQ(tc.startTime, 12345) << c.label;
        EXPECT_LE(tc.targetTime, tc.hardTime) << c.label;
    }
}

// Both calls use 40 stones on the board. A start count of 40 instead of 0 must raise the target.
TEST(PlanTime, EarlyMovesOfASetUpGameGetMoreTime) {
    SearchLimits limits;
    limits.time = 100000;
    limits.turnTime = 100000;
    limits.movesRemaining = 80;
    TimeControl fresh, setUp;
    planTime(fresh, limits, 40, 0, false);
    planTime(setUp, limits, 40, 40, false);  // the game was set up with 40 stones
    EXPECT_GT(setUp.targetTime, fresh.targetTime);
}

// The figures are half the stones left, rounded down, with a floor of 1. For example, 200 - 193 =
// 7 gives 3, 200 - 197 = 3 gives 1, and more stones than 200 give 1.
TEST(MovesToGo, HalfTheStonesLeftOrOne) {
    EXPECT_EQ(movesToGo(200, 0), 100);
    EXPECT_EQ(movesToGo(200, 193), 3);
    EXPECT_EQ(movesToGo(200, 196), 2);
    EXPECT_EQ(movesToGo(200, 197), 1);
    EXPECT_EQ(movesToGo(200, 250), 1);
}

// No node limit gives 1024. The node-limited figures match the limit divided by 1024, rounded down
// and capped at 1024: 5000 gives 4, 1000 gives 0, and 2^40 gives 1024.
TEST(ClockCheck, IntervalFollowsTheNodeLimit) {
    SearchLimits limits;
    EXPECT_EQ(clockCheckInterval(limits), 1024);
    limits.nodes = 5000;
    EXPECT_EQ(clockCheckInterval(limits), 4);
    limits.nodes = 1000;  // below one interval: every node reads the clock
    EXPECT_EQ(clockCheckInterval(limits), 0);
    limits.nodes = uint64_t(1) << 40;
    EXPECT_EQ(clockCheckInterval(limits), 1024);
}

// For a timed search, a hard time of 1000 stops at elapsed 991 but not 990, and the target of 300
// never stops it. The last argument stops it even at 0 ms.
TEST(ClockCheck, StopsOnTheLimitThatApplies) {
    TimeControl tc;
    tc.targetTime = 300;
    tc.hardTime = 1000;
    SearchLimits timed;
    EXPECT_FALSE(clockCheckStops(timed, tc, 990, 0, false));
    EXPECT_TRUE(clockCheckStops(timed, tc, 991, 0, false));
    EXPECT_TRUE(clockCheckStops(timed, tc, 0, 0, true)) << "stop after a ponder hit";

    SearchLimits depthLimited;
    depthLimited.depth = 3;
    // Without a clock, a depth-limited search ignores both elapsed time and the last argument.
    EXPECT_FALSE(clockCheckStops(depthLimited, tc, 5000, 0, true)) << "not time-managed";

    SearchLimits fixedTime;
    fixedTime.fixedMoveTime = 200;
    // A fixed move time of 200 stops at elapsed 200 and above.
    EXPECT_FALSE(clockCheckStops(fixedTime, tc, 199, 0, false));
    EXPECT_TRUE(clockCheckStops(fixedTime, tc, 200, 0, false));

    SearchLimits nodeLimited;
    nodeLimited.nodes = 5000;
    // The fourth argument is the node count: 4999 runs on, and 5000 stops at the limit of 5000.
    EXPECT_FALSE(clockCheckStops(nodeLimited, tc, 5000, 4999, false));
    EXPECT_TRUE(clockCheckStops(nodeLimited, tc, 0, 5000, false));

    // A manager's clock binds depth- and node-limited searches too.
    for (SearchLimits clocked : {depthLimited, nodeLimited}) {
        clocked.clocked = true;
        EXPECT_FALSE(clockCheckStops(clocked, tc, 990, 0, false));
        EXPECT_TRUE(clockCheckStops(clocked, tc, 991, 0, false));
    }
}

// stopTime returns the first elapsed value at which the clock check stops. It returns
// UNPLANNED_TIME when nothing applies: no clock, or no plan yet.
TEST(TimeManagement, StopTimeIsWhereTheClockCheckStops) {
    TimeControl tc;
    tc.hardTime = 1000;
    SearchLimits timed;
    EXPECT_EQ(stopTime(timed, tc), 991);
    SearchLimits depthLimited;
    depthLimited.depth = 3;
    EXPECT_EQ(stopTime(depthLimited, tc), UNPLANNED_TIME) << "no clock: nothing to watch";
    depthLimited.clocked = true;
    EXPECT_EQ(stopTime(depthLimited, tc), 991);
    SearchLimits fixedTime;
    fixedTime.fixedMoveTime = 200;
    EXPECT_EQ(stopTime(fixedTime, tc), 200);
    // A spent clock plans 1 ms: the first clock read ends the search.
    TimeControl spent;
    SearchLimits noTime;
    noTime.clocked = true;
    // A clock of 0 plans 1 ms, as in the "no time left" row.
    planTime(spent, noTime, 10, 0, false);
    EXPECT_LE(stopTime(noTime, spent), 0);
    EXPECT_EQ(stopTime(SearchLimits{}, TimeControl{}), UNPLANNED_TIME) << "before the plan";
}

// One expected iterationTimeDecision result per row: whether it stops and the time factor it
// returns.
struct DecisionCase {
    const char* label;
    IterationOutcome outcome;
    bool stop;
    double timeFactor;
};

// Every outcome carries a last time factor of 1.0, so each expected factor is the one derived from
// that outcome alone.
IterationOutcome outcomeOf(int64_t elapsed, int value, int previousScore, bool failedLow,
                           int stableSince, int finished, double switches, bool single) {
    IterationOutcome o;
    o.elapsed = elapsed;
    o.value = value;
    o.previousScore = previousScore;
    o.rootFailedLow = failedLow;
    o.bestMoveStableSince = stableSince;
    o.finishedDepth = finished;
    o.bestMoveSwitches = switches;
    o.lastTimeFactor = 1.0;
    o.singleRootMove = single;
    return o;
}

// A steady score gives a budget of 357 ms: 356 runs on and 358 stops. A fail low raises it by 119
// to 476, so 475 runs on, and one switch doubles it to 714, so 713 runs on. A factor of 1.3^3 =
// 2.197 cuts 357 to about 162, so 200 stops. A factor of 1.3^2 = 1.69 leaves about 211, so 200
// runs on.
TEST(IterationTimeDecision, WeighsScoreDropAndStability) {
    // targetTime 608 makes the budget read directly in factor units:
    // budget = clamp(...) x (1 + switches) / timeFactor.
    TimeControl tc;
    tc.targetTime = 608;
    const DecisionCase cases[] = {
        {"steady score: budget 357", outcomeOf(356, 50, 50, false, 5, 6, 0, false), false, 1.0},
        {"steady score, past budget", outcomeOf(358, 50, 50, false, 5, 6, 0, false), true, 1.0},
        {"first move: previous 32001 clamps to 715", outcomeOf(714, 0, 32001, false, 5, 6, 0, false),
         false, 1.0},
        {"first move, past 715", outcomeOf(716, 0, 32001, false, 5, 6, 0, false), true, 1.0},
        {"rising score clamps to 229", outcomeOf(230, 500, 0, false, 5, 6, 0, false), true, 1.0},
        {"fail low adds 119", outcomeOf(475, 50, 50, true, 5, 6, 0, false), false, 1.0},
        {"switches double the budget", outcomeOf(713, 50, 50, false, 5, 6, 1.0, false), false, 1.0},
        {"stable since 2 at depth 11: 1.3^3", outcomeOf(200, 50, 50, false, 2, 11, 0, false), true,
         1.3 * 1.3 * 1.3},
        {"stable since 2 at depth 9: 1.3^2", outcomeOf(200, 50, 50, false, 2, 9, 0, false), false,
         1.3 * 1.3},
        {"single root move stops at once", outcomeOf(0, 0, 0, false, 1, 1, 0, true), true, 1.0},
    };
    for (const DecisionCase& c : cases) {
        const TimeDecision d = iterationTimeDecision(tc, c.outcome);
        EXPECT_EQ(d.stop, c.stop) << c.label;
        EXPECT_NEAR(d.timeFactor, c.timeFactor, 1e-12) << c.label;
    }
}

// With a time per move and no game clock to save for, every iteration
// decision lets the search run on; only a single root move ends it early.
TEST(IterationTimeDecision, SpendsTheTurnWhenTheTurnTimeBinds) {
    // With the target equal to the hard time, 150 ms on a stable rising score and 180 ms on a
    // steady one both run on. The time factor is still reported.
    TimeControl tc;
    tc.targetTime = tc.hardTime = 200;
    const DecisionCase cases[] = {
        {"stable and rising, past the usual budget", outcomeOf(150, 500, 0, false, 2, 11, 0, false), false,
         1.3 * 1.3 * 1.3},
        {"steady score at 90 %", outcomeOf(180, 50, 50, false, 5, 6, 0, false), false, 1.0},
        {"single root move stops at once", outcomeOf(0, 0, 0, false, 1, 1, 0, true), true, 1.0},
    };
    for (const DecisionCase& c : cases) {
        const TimeDecision d = iterationTimeDecision(tc, c.outcome);
        EXPECT_EQ(d.stop, c.stop) << c.label;
        EXPECT_NEAR(d.timeFactor, c.timeFactor, 1e-12) << c.label;
    }
    // A plan below the hard time (a game clock binds) keeps the usual decision.
    tc.targetTime = 100;
    // With target 100 below the hard time, the same 150 ms outcome stops.
    EXPECT_TRUE(iterationTimeDecision(tc, outcomeOf(150, 500, 0, false, 2, 11, 0, false)).stop);
}

}  // namespace
