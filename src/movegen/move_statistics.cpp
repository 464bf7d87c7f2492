/*
 * Resets one thread's statistics, wiping pair-history rows only where handedOutRows marks them as
 * handed out.
 */
#include "movegen/move_statistics.h"

#include <bit>
#include <cstring>

namespace vostrel {

void SearchStatistics::clear() {
    std::memset(historyTable, 0, sizeof(historyTable));
    std::memset(replyTable, 0, sizeof(replyTable));
    for (uint32_t word = 0; word < MOVE_INDEX_COUNT / 64; ++word)
        for (uint64_t rows = handedOutRows[word]; rows; rows &= rows - 1)
            std::memset(pairHistory[word * 64 + uint32_t(std::countr_zero(rows))], 0, sizeof(pairHistory[0]));
    // Cleared last, because the loop above reads these marks to find the rows to wipe.
    std::memset(handedOutRows, 0, sizeof(handedOutRows));
}

}  // namespace vostrel
