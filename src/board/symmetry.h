// The stones of a position up to the symmetries of the board: two positions that
// one mirroring or turn maps onto each other get the same bytes. The position
// database keys positions this way, and the root filter uses it to find root
// moves that reach the same position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "board/geometry.h"

namespace vostrel {

// `stones` holds `stoneCount` (x, y) byte pairs: the first player's stones, then
// the second player's, the first player having (stoneCount + 1) / 2. Replaces
// them by the smallest, in byte order, of their images under the symmetries of
// an xSize by ySize board (all eight on a square board, the mirrorings and the
// half turn otherwise), each player's stones sorted by x * 32 + y. Byte
// arithmetic wraps, so even stones off the board transform without fault.
void canonicaliseStones(uint8_t* stones, size_t stoneCount, uint8_t xSize, uint8_t ySize);

// The canonical stone bytes of the position after `moves` (even indices are the
// first player's stones; only the square bits count).
std::vector<uint8_t> canonicalStones(std::span<const Move> moves, uint32_t xSize, uint32_t ySize);

}  // namespace vostrel
