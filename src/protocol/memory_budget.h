// MAX_MEMORY is the manager's limit for the whole engine: the transposition
// table gets what the rest of the engine leaves of it.
#pragma once

#include <cstdint>

namespace vostrel {

class PositionDatabase;

// Bytes the engine holds besides the transposition table: the pattern tables,
// every Position (the Game's, the search thread's, a swap opening's private
// copy), the search thread and its statistics, the open database, and the
// program itself (code, libraries, stacks, allocator).
uint64_t engineFootprintBytes(const PositionDatabase* database);

// The budget to size the table from, so that table plus footprint stay within
// maxMemory; the smallest table when the footprint alone exceeds it.
uint64_t tableBudgetFor(uint64_t maxMemory, uint64_t footprint);

}  // namespace vostrel
