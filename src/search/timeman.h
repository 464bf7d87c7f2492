// Time allocation of one move and the checks that end a search on time or nodes.
#pragma once

#include <cstdint>
#include <limits>

#include "search/limits.h"

namespace vostrel {

// Milliseconds on the monotonic clock.
int64_t nowMs();

// Until planTime runs, nothing is planned and no time runs out.
constexpr int64_t UNPLANNED_TIME = std::numeric_limits<int64_t>::max() / 2;

struct TimeControl {
    int64_t startTime = 0;                 // ms on the monotonic clock
    int64_t targetTime = UNPLANNED_TIME;   // ms the move should take when the search is stable
    int64_t hardTime = UNPLANNED_TIME;     // ms the move may never exceed
};

constexpr int CLOCK_CHECK_INTERVAL = 1024;  // nodes between two clock reads at most
constexpr int PLANNING_HORIZON = 50;        // moves planned for when movesRemaining is unknown

// How much a move at `stones` stones matters for the game: high in the opening,
// falling off around move 64.
double moveImportance(double stones);

// Moves left to plan for in a game expected to last `expectedLength` stones.
int32_t movesToGo(int32_t expectedLength, int32_t stones);

// Fills `tc` from the limits; `gameStartCount` is the move count at which the
// current game's own moves began (early moves of a game get more time).
void planTime(TimeControl& tc, const SearchLimits& limits, int stones, int gameStartCount,
              bool ponder);

// Nodes until the next clock read after one has run: fewer with a small node limit
// (0 makes every node read it).
int clockCheckInterval(const SearchLimits& limits);

// Elapsed ms from which the clock ends the search (once it does not ponder),
// UNPLANNED_TIME when no time limit applies: the hard time of a time-managed or
// clocked search, and a fixed move time.
int64_t stopTime(const SearchLimits& limits, const TimeControl& tc);

// The verdict of one clock read on the main search thread (not while pondering):
// true when the search must stop now.
bool clockCheckStops(const SearchLimits& limits, const TimeControl& tc, int64_t elapsed,
                     uint64_t nodesSearched, bool stopAfterPonder);

// What the main thread knows after a completed iteration.
struct IterationOutcome {
    int64_t elapsed = 0;           // ms since the search started
    int value = 0;                 // value of the iteration's last root search
    int previousScore = 0;         // score reported for the previous move (32001 before any)
    bool rootFailedLow = false;
    int bestMoveStableSince = 0;   // iteration in which the best move last changed
    int finishedDepth = 0;
    double bestMoveSwitches = 0;
    double lastTimeFactor = 1.0;   // timeFactor of the previous move's last iteration
    bool singleRootMove = false;
};

struct TimeDecision {
    bool stop = false;
    double timeFactor = 1.0;  // becomes lastTimeFactor when this was the last iteration
};

// Whether the time spent already covers what this move deserves, given how the
// score moved and how stable the best move has been. A move whose plan is its
// hard time (the turn time binds, not the game clock) goes on to the hard time.
TimeDecision iterationTimeDecision(const TimeControl& tc, const IterationOutcome& outcome);

}  // namespace vostrel
