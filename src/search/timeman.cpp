#include "search/timeman.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace vostrel {

namespace {

constexpr int64_t MIN_OVERHEAD = 10;    // ms lost per move even when the manager says less
constexpr int64_t HARD_TIME_MARGIN = 10;  // ms kept back from the hard limit for unwinding
constexpr double IMPORTANCE_CENTRE = 64.5;
constexpr double IMPORTANCE_STEEPNESS = 0.14598540145985403;
constexpr double IMPORTANCE_SKEW = -0.171;
constexpr double MAX_STEP_RATIO = 7.3;   // how much more than its share one move may take
constexpr double STEAL_RATIO = 0.34;     // share of the later moves' time one move may take
// A move that spends its whole turn keeps this share of it back: the answer
// still has to leave the process on a machine that may be busy.
constexpr int64_t TURN_RESERVE_DIVISOR = 20;

}  // namespace

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1000000;
}

double moveImportance(double stones) {
    return std::pow(1.0 + std::exp((stones - IMPORTANCE_CENTRE) * IMPORTANCE_STEEPNESS),
                    IMPORTANCE_SKEW) +
           std::numeric_limits<double>::min();
}

int32_t movesToGo(int32_t expectedLength, int32_t stones) {
    const int32_t left = expectedLength - stones;
    return left > 3 ? left / 2 : 1;
}

void planTime(TimeControl& tc, const SearchLimits& limits, int stones, int gameStartCount,
              bool ponder) {
    tc.startTime = limits.startTime;
    const int64_t cap = std::min(limits.time, limits.turnTime);
    const int64_t overhead = std::max<int64_t>(limits.overhead, MIN_OVERHEAD);
    if (cap <= 0) {
        tc.targetTime = tc.hardTime = 1;
        return;
    }
    int64_t optimum = cap;
    int64_t maximum = cap;
    if (cap > 1) {
        // The first few moves of a game (counted from where the manager set it up)
        // get a bonus of up to 4/7.
        double thisImportance = moveImportance(stones);
        if (stones < gameStartCount + 4) thisImportance *= 1.0 + (gameStartCount + 4 - stones) / 7.0;

        const int horizon = limits.movesRemaining > 0 ? limits.movesRemaining : PLANNING_HORIZON;
        double other = 0;  // importance of the later moves planned so far
        for (int n = 1; n <= horizon; ++n) {
            if (n > 1) other += moveImportance(stones + 2 * (n - 1));
            // 64-bit: a clock near 2^31 ms with a large increment must not wrap.
            const int64_t hypTime = std::max<int64_t>(
                0, int64_t(limits.time) - 2 * overhead +
                       int64_t(n - 1) * (int64_t(limits.increment) - overhead));
            const double share = thisImportance / (thisImportance + other);
            const double stretched =
                std::min(MAX_STEP_RATIO * thisImportance / (MAX_STEP_RATIO * thisImportance + other),
                         (thisImportance + STEAL_RATIO * other) / (thisImportance + other));
            optimum = std::min(optimum, int64_t(double(hypTime) * share) + 1);
            maximum = std::min(maximum, int64_t(double(hypTime) * stretched) + 1);
        }
    }
    // A ponder search may go on while the opponent thinks, so it aims a little higher.
    if (ponder) optimum = std::min(maximum, 13 * optimum / 10);
    // The turn time binds, not the game clock: the search spends the turn,
    // less a reserve.
    if (optimum == cap && maximum == cap) optimum = maximum = std::max<int64_t>(1, cap - cap / TURN_RESERVE_DIVISOR);
    tc.targetTime = optimum;
    tc.hardTime = maximum;
}

int clockCheckInterval(const SearchLimits& limits) {
    if (limits.nodes == 0) return CLOCK_CHECK_INTERVAL;
    return int(std::min<uint64_t>(limits.nodes / CLOCK_CHECK_INTERVAL, CLOCK_CHECK_INTERVAL));
}

int64_t stopTime(const SearchLimits& limits, const TimeControl& tc) {
    int64_t limit = UNPLANNED_TIME;
    if ((!limits.hasLimit() || limits.clocked) && tc.hardTime != UNPLANNED_TIME)
        limit = tc.hardTime - HARD_TIME_MARGIN + 1;
    if (limits.fixedMoveTime != 0) limit = std::min<int64_t>(limit, limits.fixedMoveTime);
    return limit;
}

bool clockCheckStops(const SearchLimits& limits, const TimeControl& tc, int64_t elapsed,
                     uint64_t nodesSearched, bool stopAfterPonder) {
    if (elapsed >= stopTime(limits, tc)) return true;
    if (!limits.hasLimit() && stopAfterPonder) return true;
    return limits.nodes != 0 && nodesSearched >= limits.nodes;
}

TimeDecision iterationTimeDecision(const TimeControl& tc, const IterationOutcome& outcome) {
    TimeDecision decision;
    // A falling score buys time, a rising one saves it. Before the first move
    // previousScore is 32001, which clamps the factor to its highest value.
    const int64_t drop = 357 + 119 * int64_t(outcome.rootFailedLow) +
                         6 * (int64_t(outcome.previousScore) - outcome.value);
    const double scoreDropFactor = double(std::clamp<int64_t>(drop, 229, 715)) / 608.0;

    // The longer the best move has stood, the less time it needs.
    for (int factor : {3, 4, 5})
        if (outcome.bestMoveStableSince * factor < outcome.finishedDepth) decision.timeFactor *= 1.3;

    if (outcome.singleRootMove) {
        decision.stop = true;
        return decision;
    }
    // When the move's own time limit binds, not the game clock, time left over
    // is not saved for later moves: it is lost. Search on until the hard time.
    if (tc.targetTime >= tc.hardTime) return decision;
    const double budget = double(tc.targetTime) * scoreDropFactor *
                          (1.0 + outcome.bestMoveSwitches) * std::sqrt(outcome.lastTimeFactor) /
                          decision.timeFactor;
    decision.stop = double(outcome.elapsed) > budget;
    return decision;
}

}  // namespace vostrel
