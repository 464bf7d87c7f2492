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

// Whether the thread `threadIndex` (0: the main thread, which never skips)
// leaves out the iteration of `depth`. Helpers skip depths, each on its own
// schedule, so that at any moment they search different depths instead of
// walking in lockstep: runs of `size` searched and `size` skipped depths,
// shifted by `phase`; helpers 1, 2, ... take the sizes 1, 2, 3, 4 with every
// phase below twice the size (twenty schedules), then start over.
bool skipsDepth(int threadIndex, int depth);

// A helper thread's whole search: iterate until the main thread stops it.
void thinkHelper(SearchThread& helper);

// Appends the opponent's expected reply to a one-move PV from the table.
bool extendPonderMove(RootCandidate& candidate, Position& pos);

}  // namespace vostrel
