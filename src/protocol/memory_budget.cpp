#include "protocol/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "board/pattern_table.h"
#include "board/position.h"
#include "database/position_database.h"
#include "eval/network_accumulator.h"
#include "movegen/move_statistics.h"
#include "search/reductions.h"
#include "search/root_solver.h"
#include "search/thread.h"
#include "search/tt.h"

namespace vostrel {

namespace {

constexpr uint64_t MIB = uint64_t(1) << 20;

// Two pattern table copies (entry numbers and distinct entries) and the shared update-mask table.
constexpr uint64_t PATTERN_TABLE_BYTES = 2 * uint64_t(REACHABLE_WINDOW_COUNT) * sizeof(uint16_t) +
                                         2 * uint64_t(MAX_DISTINCT_ENTRIES) * sizeof(PatternEntry) +
                                         uint64_t(REACHABLE_WINDOW_COUNT) * sizeof(UpdateMask);
constexpr uint64_t OTHER_TABLE_BYTES = sizeof(comboTable) + sizeof(reductionZW) + sizeof(reductionPV);

// The Game's and a swap opening's private copy; each search thread has one more.
constexpr uint64_t GAME_POSITIONS = 2;
constexpr uint64_t SEARCH_THREAD_BYTES =
    sizeof(SearchThread) + sizeof(SearchStatistics) + sizeof(Position) + sizeof(NetworkAccumulator);

// Resident memory of the idle engine beyond the structures counted above
// (code, libraries, stack pages, allocator) was measured at about 6 MiB; the
// margin leaves room for root move lists and output buffers on top.
constexpr uint64_t PROGRAM_BYTES = 16 * MIB;

// The budget of the smallest table.
constexpr uint64_t SMALLEST_TABLE_BUDGET = TranspositionTable::MIN_CLUSTERS * sizeof(HashBucket);

// Left to the system and other programs: half the memory, since a match runs
// both engines on one machine, and at least this.
constexpr uint64_t SMALLEST_MARGIN = 256 * MIB;

// A control group's limit (cgroup v2), when the engine runs under one.
std::optional<uint64_t> controlGroupLimit() {
    std::ifstream file("/sys/fs/cgroup/memory.max");
    uint64_t bytes = 0;
    if (file >> bytes) return bytes;  // "max" reads as no number: no limit
    return std::nullopt;
}

}  // namespace

uint64_t engineFootprintBytes(const PositionDatabase* database) {
    const uint64_t threads = std::max<uint64_t>(threadPool.count(), 1);
    uint64_t bytes = PATTERN_TABLE_BYTES + OTHER_TABLE_BYTES + GAME_POSITIONS * sizeof(Position) +
                     threads * SEARCH_THREAD_BYTES + rootSolverMemoryBytes() +
                     PROGRAM_BYTES;
    if (database) bytes += database->memoryBytes();
    return bytes;
}

uint64_t tableBudgetFor(uint64_t maxMemory, uint64_t footprint) {
    return maxMemory > footprint ? maxMemory - footprint : SMALLEST_TABLE_BUDGET;
}

uint64_t machineMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    uint64_t bytes = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : UINT64_MAX;
    rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bytes = std::min<uint64_t>(bytes, limit.rlim_cur);
    if (const std::optional<uint64_t> group = controlGroupLimit()) bytes = std::min(bytes, *group);
    return bytes;
}

uint64_t usableMemoryBytes(uint64_t machineBytes) {
    const uint64_t margin = std::max(machineBytes / 2, SMALLEST_MARGIN);
    return machineBytes > margin ? machineBytes - margin : 0;
}

TableGrant grantTableBudget(std::optional<uint64_t> wanted, std::optional<uint64_t> maxMemory, uint64_t footprint,
                            uint64_t machineBytes) {
    if (maxMemory && *maxMemory <= footprint)
        return {SMALLEST_TABLE_BUDGET, "MESSAGE MAX_MEMORY " + std::to_string(*maxMemory) +
                                           " bytes cannot hold the engine's own " + std::to_string(footprint) +
                                           " bytes: the hash table is at its smallest"};
    const uint64_t usable = usableMemoryBytes(machineBytes);
    const uint64_t machineBudget = tableBudgetFor(usable, footprint);
    const uint64_t managerBudget = maxMemory ? tableBudgetFor(*maxMemory, footprint) : UINT64_MAX;
    const uint64_t asked = wanted.value_or(managerBudget);
    const uint64_t bytes = std::min({asked, machineBudget, managerBudget});
    if (bytes == asked) return {bytes, {}};
    const std::string limit = managerBudget <= machineBudget
                                  ? "MAX_MEMORY " + std::to_string(*maxMemory) + " bytes"
                                  : std::to_string(usable) + " bytes usable of this machine's " +
                                        std::to_string(machineBytes);
    return {bytes, "MESSAGE hash table budget cut to " + std::to_string(bytes) + " bytes: what " + limit +
                       " leave beside the engine's own " + std::to_string(footprint) + " bytes"};
}

}  // namespace vostrel
