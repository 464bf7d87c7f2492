// The cells of a line window sorted by content, as 11-bit sets (bit j = cell j).
#pragma once

#include <cstdint>

namespace vostrel {

struct WindowCells {
    uint32_t empty, own, other, wall;  // own: cell code 1, other: cell code 2
};

// Gathers the even bits of a 22-bit value into 11 adjacent bits.
constexpr uint32_t gatherEvenBits(uint32_t x) {
    x &= 0x155555;
    x = (x | (x >> 1)) & 0x333333;
    x = (x | (x >> 2)) & 0x0F0F0F;
    x = (x | (x >> 4)) & 0x00FF00FF;
    x = (x | (x >> 8)) & 0x0000FFFF;
    return x;
}

constexpr WindowCells windowCells(uint32_t window) {
    const uint32_t low = gatherEvenBits(window);
    const uint32_t high = gatherEvenBits(window >> 1);
    constexpr uint32_t ALL = 0x7FF;
    return {~(low | high) & ALL, low & ~high, high & ~low, low & high};
}

}  // namespace vostrel
