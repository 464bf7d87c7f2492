// Iterative deepening on a search thread, and what the main thread reports.
#pragma once

#include <string>

#include "board/position.h"
#include "search/thread.h"

namespace vostrel {

// Deepens the search of `thread`'s own position until a limit, the clock or the
// stop flag ends it; aspiration windows around each line's previous score.
void iterate(SearchThread& thread);

// The main thread's whole search: time plan, iterate, wait out a ponder or untimed
// search, choose the move and hand it to the host.
void thinkMain(SearchThread& main);

// The body of the information line(s) at `depth`, one line per principal
// variation; lines after the first start with "\nMESSAGE ".
std::string pvInfo(const SearchThread& main, int depth, int alpha, int beta);

// Appends the opponent's expected reply to a one-move PV from the table.
bool extendPonderMove(RootCandidate& candidate, Position& pos);

}  // namespace vostrel
