#include "protocol/memory_budget.h"

#include "board/pattern_table.h"
#include "board/position.h"
#include "database/position_database.h"
#include "search/reductions.h"
#include "search/search_stack.h"
#include "search/thread.h"

namespace vostrel {

namespace {

constexpr uint64_t MIB = uint64_t(1) << 20;

// Two pattern table copies and the shared update-mask table.
constexpr uint64_t PATTERN_TABLE_BYTES =
    2 * uint64_t(WINDOW_COUNT) * sizeof(PatternEntry) + uint64_t(WINDOW_COUNT) * sizeof(UpdateMask);
constexpr uint64_t OTHER_TABLE_BYTES = sizeof(comboTable) + sizeof(reductionZW) + sizeof(reductionPV);

// The Game's, the search thread's, and a swap opening's private copy.
constexpr uint64_t LIVE_POSITIONS = 3;
constexpr uint64_t SEARCH_THREAD_BYTES = sizeof(SearchThread) + sizeof(SearchStatistics);

// Resident memory of the idle engine beyond the structures counted above
// (code, libraries, stack pages, allocator) was measured at about 6 MiB; the
// margin leaves room for root move lists and output buffers on top.
constexpr uint64_t PROGRAM_BYTES = 16 * MIB;

// The smallest budget the table accepts.
constexpr uint64_t SMALLEST_TABLE_BUDGET = 1;

}  // namespace

uint64_t engineFootprintBytes(const PositionDatabase* database) {
    uint64_t bytes = PATTERN_TABLE_BYTES + OTHER_TABLE_BYTES + LIVE_POSITIONS * sizeof(Position) +
                     SEARCH_THREAD_BYTES + PROGRAM_BYTES;
    if (database) bytes += database->memoryBytes();
    return bytes;
}

uint64_t tableBudgetFor(uint64_t maxMemory, uint64_t footprint) {
    return maxMemory > footprint ? maxMemory - footprint : SMALLEST_TABLE_BUDGET;
}

}  // namespace vostrel
