// Starting, pondering and stopping searches from the protocol side.
#pragma once

#include <algorithm>
#include <cstdint>

#include "protocol/game.h"
#include "search/limits.h"

namespace vostrel {

// Game length in stones the time plan aims at; the board area is not used.
constexpr int32_t EXPECTED_GAME_LENGTH = 200;
// Taken off the manager's clocks for the time lost outside the search.
constexpr int64_t CLOCK_MARGIN_MS = 10;

// A manager's clock figure (ms) less that margin, never below 0.
inline int32_t clockLessMargin(int64_t ms) { return int32_t(std::max<int64_t>(ms - CLOCK_MARGIN_MS, 0)); }

// The limits of the next search from the Game's settings; `now` is its start.
SearchLimits searchLimitsFor(const GameSettings& settings, int64_t now);

// Starts a search for the engine's move on a copy of the Game's position;
// returns at once. Waits for an earlier search first. The search thread writes
// the answer.
void beginSearch(Game& game, bool ponder);

// A ponder search that the next command must not run beside: stops it, waits
// until it has ended and takes the pondered stone back. Does nothing when the
// engine does not ponder. INFO keys that rebuild what a search uses call it too.
void endPonderSearch(Game& game);

// The opponent played the pondered move: the running search goes on as a
// normal timed search and will answer.
void acceptPonderHit(Game& game);

// Blocks until no search runs (a timed search is not stopped).
void awaitSearchIdle();

// The same for a command that waits for a search while the loop cannot read
// on: a YXSTOP or END queued behind it, or the end of the input, still stops
// that search. True when such a stop is queued, whether or not the search had
// ended by itself.
bool awaitSearchIdleUnlessStopped(Game& game);

// Forgets the score trend of the last game (mood messages).
void resetScoreTrend(Game& game);

}  // namespace vostrel
