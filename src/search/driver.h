// Iterative deepening on a search thread, and the main thread's whole search.
#pragma once

#include "board/position.h"
#include "search/thread.h"

namespace vostrel {

// Deepens the search of `thread`'s own position until a limit, the clock or the
// stop flag ends it; aspiration windows around each line's previous score.
void iterate(SearchThread& thread);

// The main thread's whole search: time plan, iterate, wait out a ponder or untimed
// search, choose the move and hand it (with the final report) to the host.
void thinkMain(SearchThread& main);

// A helper thread's whole search: iterate until the main thread stops it.
void thinkHelper(SearchThread& helper);

// Appends the opponent's expected reply to a one-move PV from the table.
bool extendPonderMove(RootCandidate& candidate, Position& pos);

}  // namespace vostrel
