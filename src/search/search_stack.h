// Per-ply record of the main search.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "movegen/move_statistics.h"
#include "search/score.h"

namespace vostrel {

struct SearchStackEntry {
    int32_t ply;          // distance from the root + 1; 0 in the sentinels
    int32_t staticEval;   // SCORE_NONE when the node must defend
    int32_t historyScore;
    int32_t moveCount;
    Move currentMove;     // NULL_MOVE marks the null move
    Move skippedMove;     // excluded during a singular test
    Move killer;          // last move that caused a cut-off at this ply
    Move* pv;             // zero-terminated, PV nodes only
    int16_t* pairHistoryRow;  // row of pairHistory for currentMove, or null
};

// Entries before the root, all zero: pair-history rows are read up to 6 plies back.
constexpr int STACK_SENTINELS = 7;

// The pair-history rows of the node at ss, from the moves played above it.
inline PairHistoryRows pairHistoryRowsAt(const SearchStackEntry* ss) {
    return {(ss - 1)->pairHistoryRow, (ss - 2)->pairHistoryRow, (ss - 4)->pairHistoryRow, (ss - 6)->pairHistoryRow};
}

}  // namespace vostrel
