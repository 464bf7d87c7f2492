// Per-ply record of the main search, and the per-thread move statistics.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "search/score.h"

namespace vostrel {

constexpr int MOVE_INDEX_COUNT = 2048;  // square plus the lowest colour bit
// Index of a move in the statistics tables: colour-2 moves 0..1023, colour-1 moves 1024..2047.
inline uint32_t moveIndex(Move m) { return m & 0x7FF; }

using PairHistoryRow = int16_t[MOVE_INDEX_COUNT];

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

// Entries before the root, all zero: the selector reads rows up to 6 plies back.
constexpr int STACK_SENTINELS = 7;

// Move-ordering statistics owned by one search thread (about 8 MB: allocate on the heap).
struct SearchStatistics {
    int16_t historyTable[MOVE_INDEX_COUNT] = {};
    Move replyTable[MOVE_INDEX_COUNT] = {};  // the move that refuted a move, by the refuted move's index

    // Empties every table. A search reaches a few hundred of the pair-history
    // rows, so only the rows handed out since the last clear are written over.
    void clear();
    // Pair history after `m`: [later move]. A row is written only through a
    // pointer this returned since the last clear.
    int16_t* pairHistoryRowOf(Move m) {
        const uint32_t i = moveIndex(m);
        handedOutRows[i / 64] |= uint64_t(1) << (i % 64);
        return pairHistory[i];
    }

private:
    int16_t pairHistory[MOVE_INDEX_COUNT][MOVE_INDEX_COUNT] = {};  // [earlier move][later move]
    uint64_t handedOutRows[MOVE_INDEX_COUNT / 64] = {};
};

}  // namespace vostrel
