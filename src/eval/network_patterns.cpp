#include "eval/network_patterns.h"

#include <mutex>
#include <vector>

namespace vostrel {

uint16_t detail::networkRowTable[NETWORK_RAW_PATTERNS];

namespace {

uint32_t rowCount = 0;

uint32_t cellAt(uint32_t pattern, int k) { return (pattern >> (2 * k)) & 3; }

uint32_t reversed(uint32_t pattern) {
    uint32_t r = 0;
    for (int k = 0; k < NETWORK_CELLS; ++k) r |= cellAt(pattern, k) << (2 * (NETWORK_CELLS - 1 - k));
    return r;
}

// Walls only as runs from either end, never at the centre: the patterns a
// board shows.
bool reachable(uint32_t pattern) {
    constexpr int centre = NETWORK_CELLS / 2;
    if (cellAt(pattern, centre) == NETWORK_WALL) return false;
    for (int k = centre - 1; k > 0; --k)
        if (cellAt(pattern, k) == NETWORK_WALL && cellAt(pattern, k - 1) != NETWORK_WALL) return false;
    for (int k = centre + 1; k < NETWORK_CELLS - 1; ++k)
        if (cellAt(pattern, k) == NETWORK_WALL && cellAt(pattern, k + 1) != NETWORK_WALL) return false;
    return true;
}

void build() {
    // Rows number the canonical patterns (the smaller of a pattern and its
    // reverse) in increasing order, from 1.
    std::vector<uint16_t> rowOfCanonical(NETWORK_RAW_PATTERNS, 0);
    std::vector<bool> used(NETWORK_RAW_PATTERNS, false);
    for (uint32_t p = 0; p < NETWORK_RAW_PATTERNS; ++p)
        if (reachable(p)) used[std::min(p, reversed(p))] = true;
    uint32_t next = 1;
    for (uint32_t p = 0; p < NETWORK_RAW_PATTERNS; ++p)
        if (used[p]) rowOfCanonical[p] = uint16_t(next++);
    for (uint32_t p = 0; p < NETWORK_RAW_PATTERNS; ++p)
        detail::networkRowTable[p] = reachable(p) ? rowOfCanonical[std::min(p, reversed(p))] : 0;
    rowCount = next;
}

}  // namespace

void initNetworkPatterns() {
    static std::once_flag once;
    std::call_once(once, build);
}

uint32_t networkRowCount() { return rowCount; }

}  // namespace vostrel
