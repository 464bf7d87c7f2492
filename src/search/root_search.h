// A plain fixed-depth search of a Position, without time management or reports:
// for tests, benchmarks and tools until (and beside) the iterative-deepening driver.
#pragma once

#include "board/position.h"
#include "search/thread.h"

namespace vostrel {

// Evaluation offset of a search root before any score is known.
constexpr int32_t ROOT_EVAL_OFFSET = 42;

// Lists the root moves of `pos` in thread.rootCandidates: none when a five
// stands, the defence moves when the side to move must answer a threat, the
// attack (and, unless they suffice, quiet) moves otherwise; each square once.
void setRootCandidates(SearchThread& thread, const Position& pos);

// Ties `pos` to `thread`, lists its root moves, and runs full-window root
// searches of depth 1, 2, ..., depth (stopping early on the stop flag),
// sorting the root moves after each. Returns the last root value; the best
// move and its PV are then thread.rootCandidates[0]. The transposition table
// must be sized. Statistics and the search stack start afresh.
int searchToDepth(SearchThread& thread, Position& pos, int depth);

}  // namespace vostrel
