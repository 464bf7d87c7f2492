// MAX_MEMORY is the manager's limit for the whole engine: the transposition
// table gets what the rest of the engine leaves of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vostrel {

class PositionDatabase;

// Bytes the engine holds besides the transposition table: the pattern tables,
// every Position (the Game's, a swap opening's private copy, one per search
// thread), the search threads and their statistics, the main thread's threat
// solver while the root proofs are on, the open database, and the program
// itself (code, libraries, stacks, allocator).
uint64_t engineFootprintBytes(const PositionDatabase* database);

// The budget to size the table from, so that table plus footprint stay within
// maxMemory; the smallest table when the footprint alone exceeds it.
uint64_t tableBudgetFor(uint64_t maxMemory, uint64_t footprint);

// Memory this process may use: the machine's physical memory, or less under
// an address-space limit or a control-group limit.
uint64_t machineMemoryBytes();

// The part of `machineBytes` the engine may take, leaving the system and
// other programs (the opponent engine of a match) a margin: half of it.
uint64_t usableMemoryBytes(uint64_t machineBytes);

// What the hash table is given for a request of `wanted` bytes (none: as much
// as MAX_MEMORY leaves): no more than the manager's MAX_MEMORY (when it sent
// one) and the usable part of the machine's memory leave beside the engine's
// own footprint.
struct TableGrant {
    uint64_t bytes;
    // One line for the user when the grant is less than asked; empty otherwise.
    std::string note;
};
TableGrant grantTableBudget(std::optional<uint64_t> wanted, std::optional<uint64_t> maxMemory, uint64_t footprint,
                            uint64_t machineBytes);

}  // namespace vostrel
