// Per-ply record of the main search, and the per-thread move statistics.
#pragma once

#include <cstdint>

#include "board/geometry.h"

namespace vostrel {

constexpr int MOVE_INDEX_COUNT = 2048;  // square plus the lowest colour bit
inline uint32_t moveIndex(Move m) { return m & 0x7FF; }

using PairHistoryRow = int16_t[MOVE_INDEX_COUNT];

struct SearchStackEntry {
    int32_t ply;
    int32_t staticEval;
    int32_t historyScore;
    int32_t moveCount;
    Move currentMove;     // NULL_MOVE marks the null move
    Move skippedMove;     // excluded during a singular test
    Move killer;
    Move* pv;             // zero-terminated, PV nodes only
    int16_t* pairHistoryRow;  // row of pairHistory for currentMove, or null
};

// Move-ordering statistics owned by one search thread.
struct SearchStatistics {
    int16_t historyTable[MOVE_INDEX_COUNT];
    Move replyTable[MOVE_INDEX_COUNT];
    int16_t pairHistory[MOVE_INDEX_COUNT][MOVE_INDEX_COUNT];
    void clear();
};

}  // namespace vostrel
