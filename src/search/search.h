// The main alpha-beta search: principal-variation and zero-window nodes.
#pragma once

#include "board/position.h"
#include "search/parameters.h"
#include "search/search_stack.h"

namespace vostrel {

class SearchThread;

// Positions with more stones than this score as draws.
constexpr uint64_t MAX_SEARCH_STONES = 199;

// Searches `pos` for `thread` (its statistics, stack and root moves) from the node `ss`.
// The root is the node whose previous entry has ply 0; there the move loop
// visits only rootCandidates[pvLine..] and records their scores and PVs.
int searchPV(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth);
// Always called with alpha = beta - 1.
int searchZW(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth, bool noPruning);

// Statistics bonus for a result found at `depth`.
inline int depthBonus(int depth) { return depth <= searchParams.historyBonusMaxDepth ? depth * depth : 0; }

// Moves are the same when square and colour agree; the other bits only carry generator details.
inline bool sameMove(Move a, Move b) { return (a & PLAIN_MOVE_MASK) == (b & PLAIN_MOVE_MASK); }

// A table move as the side to move may play it, or 0. Entries outlive board
// size changes and 32-bit key checks can match another position, so the
// square may be off the board or taken, and the colour may be the other side's.
inline Move usableTableMove(const Position& pos, Move m) {
    if ((m & PLAIN_MOVE_MASK) == 0) return 0;
    Square s = squareOfMove(m);
    if (!pos.onBoard(s) || !pos.isEmpty(s)) return 0;
    return withColour(m, pos.sideToMove());
}

}  // namespace vostrel
