// The line patterns the evaluation network reads: nine cells centred on a
// square in one direction, numbered so that a pattern and its reverse share a
// feature row (tools/nn/patterns.py builds the same numbering for training).
#pragma once

#include <cstdint>

namespace vostrel {

constexpr int NETWORK_CELLS = 9;
constexpr uint32_t NETWORK_RAW_PATTERNS = 1u << (2 * NETWORK_CELLS);
// Cell contents in a raw pattern: two bits per cell, cell 0 lowest.
constexpr uint32_t NETWORK_EMPTY = 0, NETWORK_BLACK = 1, NETWORK_WHITE = 2, NETWORK_WALL = 3;

// Builds the numbering once; later calls do nothing.
void initNetworkPatterns();
// Feature rows in use, row 0 included (no reachable pattern has it).
uint32_t networkRowCount();
namespace detail {
extern uint16_t networkRowTable[NETWORK_RAW_PATTERNS];
}
// The feature row of a raw pattern (0 for one no board can show). Inline: the
// accumulator reads it for every line a stone touches.
inline uint16_t networkRowOf(uint32_t rawPattern) { return detail::networkRowTable[rawPattern]; }

}  // namespace vostrel
