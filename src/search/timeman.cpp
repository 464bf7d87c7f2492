#include "search/timeman.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "search/parameters.h"

namespace vostrel {

namespace {

constexpr int64_t MIN_OVERHEAD = 10;    // ms lost per move even when the manager says less
constexpr int64_t HARD_TIME_MARGIN = 10;  // ms kept back from the hard limit for unwinding

}  // namespace

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1000000;
}

double moveImportance(double stones) {
    const SearchParameters& sp = searchParams;
    const double steepness = 1.0 / (sp.importanceWidthHundredths / 100.0);
    return std::pow(1.0 + std::exp((stones - sp.importanceCentreTenths / 10.0) * steepness),
                    sp.importanceSkewPermille / 1000.0) +
           std::numeric_limits<double>::min();
}

int32_t movesToGo(int32_t expectedLength, int32_t stones) {
    const int32_t left = expectedLength - stones;
    return left > 3 ? left / 2 : 1;
}

void planTime(TimeControl& tc, const SearchLimits& limits, int stones, int gameStartCount,
              bool ponder) {
    const SearchParameters& sp = searchParams;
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
        // get a bonus of up to openingMoves / openingBonusDivisor.
        double thisImportance = moveImportance(stones);
        const int openingEnd = gameStartCount + sp.openingMoves;
        if (stones < openingEnd) thisImportance *= 1.0 + (openingEnd - stones) / double(sp.openingBonusDivisor);

        const int horizon = limits.movesRemaining > 0 ? limits.movesRemaining : PLANNING_HORIZON;
        double other = 0;  // importance of the later moves planned so far
        for (int n = 1; n <= horizon; ++n) {
            if (n > 1) other += moveImportance(stones + 2 * (n - 1));
            // 64-bit: a clock near 2^31 ms with a large increment must not wrap.
            const int64_t hypTime = std::max<int64_t>(
                0, int64_t(limits.time) - 2 * overhead +
                       int64_t(n - 1) * (int64_t(limits.increment) - overhead));
            const double share = thisImportance / (thisImportance + other);
            const double maxStepRatio = sp.maxStepRatioTenths / 10.0;
            const double stealRatio = sp.stealPercent / 100.0;
            const double stretched =
                std::min(maxStepRatio * thisImportance / (maxStepRatio * thisImportance + other),
                         (thisImportance + stealRatio * other) / (thisImportance + other));
            optimum = std::min(optimum, int64_t(double(hypTime) * share) + 1);
            maximum = std::min(maximum, int64_t(double(hypTime) * stretched) + 1);
        }
    }
    // A ponder search may go on while the opponent thinks, so it aims a little higher.
    if (ponder) optimum = std::min(maximum, sp.ponderPercent * optimum / 100);
    // The turn time binds, not the game clock: the search spends the turn, less
    // a reserve (the answer still has to leave the process on a busy machine).
    if (optimum == cap && maximum == cap)
        optimum = maximum = std::max<int64_t>(1, cap - cap / sp.turnReserveDivisor);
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
    const SearchParameters& sp = searchParams;
    TimeDecision decision;
    // A falling score buys time, a rising one saves it. Before the first move
    // previousScore is 32001, which clamps the factor to its highest value.
    const int64_t drop = sp.scoreDropBase + sp.scoreDropFailLow * int64_t(outcome.rootFailedLow) +
                         sp.scoreDropPerPoint * (int64_t(outcome.previousScore) - outcome.value);
    const double scoreDropFactor =
        double(std::clamp<int64_t>(drop, sp.scoreDropMin, sp.scoreDropMax)) / double(sp.scoreDropScale);

    // The longer the best move has stood, the less time it needs.
    for (int factor : {3, 4, 5})
        if (outcome.bestMoveStableSince * factor < outcome.finishedDepth)
            decision.timeFactor *= sp.stableMoveFactorTenths / 10.0;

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
