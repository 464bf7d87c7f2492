// The searches below the main search's horizon: quiet leaves and the threat-only tactic search.
#pragma once

#include "board/position.h"
#include "search/search_stack.h"

namespace vostrel {

class SearchThread;

// Stand-pat evaluation of a node reached by a quiet move, with a table lookup
// and the threat check; searches no move. Window (beta - 1, beta).
int leafZW(SearchThread& thread, Position& pos, SearchStackEntry* ss, int beta, int depth);
// As leafZW on the principal variation: never cuts off on the table.
int leafPV(SearchThread& thread, Position& pos, SearchStackEntry* ss, int beta, int depth);

// The side to move answers a threat: only defence moves are searched, and
// answers that threaten in turn are searched further. depth is 0 at the
// first such node and falls by one per ply. Called with alpha = beta - 1.
int tacticSearchZW(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth);
int tacticSearchPV(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth);

}  // namespace vostrel
