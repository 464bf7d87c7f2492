// The move-ordering statistics the selector reads and the search fills: history,
// replies and pair history, per search thread.
#pragma once

#include <cstdint>

#include "board/geometry.h"

namespace vostrel {

constexpr int MOVE_INDEX_COUNT = 2048;  // square plus the lowest colour bit
// Index of a move in the statistics tables: colour-2 moves 0..1023, colour-1 moves 1024..2047.
inline uint32_t moveIndex(Move m) { return m & 0x7FF; }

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

// The pair-history rows the selector reads at a node: those after the moves 1,
// 2, 4 and 6 plies back, null where there is none. A move scores the first
// three in full and half the last.
struct PairHistoryRows {
    const int16_t* back1 = nullptr;
    const int16_t* back2 = nullptr;
    const int16_t* back4 = nullptr;
    const int16_t* back6 = nullptr;
};

}  // namespace vostrel
