#include "board/symmetry.h"

#include <algorithm>
#include <cstring>

namespace vostrel {

namespace {

constexpr int SYMMETRY_COUNT = 8;

struct Stone {
    uint8_t x;
    uint8_t y;
};

// Image of one stone under symmetry `index` on an a by b board. Only 0, 1, 2
// and 5 (the mirrorings and the half turn) exist on rectangular boards.
Stone transformStone(Stone s, int index, uint8_t a, uint8_t b) {
    const bool square = a == b;
    switch (index) {
        case 1: return {uint8_t(a - 1 - s.x), s.y};
        case 2: return {s.x, uint8_t(b - 1 - s.y)};
        case 3: return square ? Stone{s.y, s.x} : s;
        case 4: return square ? Stone{uint8_t(b - 1 - s.y), uint8_t(b - 1 - s.x)} : s;
        case 5: return {uint8_t(a - 1 - s.x), uint8_t(b - 1 - s.y)};
        case 6: return square ? Stone{uint8_t(b - 1 - s.y), s.x} : s;
        case 7: return square ? Stone{s.y, uint8_t(b - 1 - s.x)} : s;
        default: return s;
    }
}

void sortStones(Stone* first, Stone* last) {
    // Stable, so that even byte pairs outside the board sort the same way every time.
    std::stable_sort(first, last, [](Stone p, Stone q) { return p.x * 32 + p.y < q.x * 32 + q.y; });
}

// Applies symmetry `index` to every stone and sorts each player's stones again.
void transformStones(uint8_t* bytes, size_t stoneCount, int index, uint8_t xSize, uint8_t ySize) {
    std::vector<Stone> stones(stoneCount);
    std::memcpy(stones.data(), bytes, 2 * stoneCount);
    for (Stone& s : stones) s = transformStone(s, index, xSize, ySize);
    const size_t firstPlayerCount = (stoneCount + 1) / 2;
    sortStones(stones.data(), stones.data() + firstPlayerCount);
    sortStones(stones.data() + firstPlayerCount, stones.data() + stoneCount);
    std::memcpy(bytes, stones.data(), 2 * stoneCount);
}

}  // namespace

void canonicaliseStones(uint8_t* stones, size_t stoneCount, uint8_t xSize, uint8_t ySize) {
    // Nothing to turn; an empty board's bytes may also be a null pointer, which memcpy must not get.
    if (stoneCount == 0) return;
    const size_t length = 2 * stoneCount;
    const std::vector<uint8_t> original(stones, stones + length);
    std::vector<uint8_t> best = original;
    transformStones(best.data(), stoneCount, 0, xSize, ySize);
    std::vector<uint8_t> candidate(length);
    for (int index = 1; index < SYMMETRY_COUNT; ++index) {
        candidate = original;
        transformStones(candidate.data(), stoneCount, index, xSize, ySize);
        if (std::memcmp(candidate.data(), best.data(), length) < 0) best.swap(candidate);  // ties: lower index
    }
    std::memcpy(stones, best.data(), length);
}

std::vector<uint8_t> canonicalStones(std::span<const Move> moves, uint32_t xSize, uint32_t ySize) {
    const size_t stoneCount = moves.size();
    std::vector<uint8_t> bytes(2 * stoneCount);
    // First player's stones (even indices) in order, then the second player's.
    const size_t firstPlayerCount = (stoneCount + 1) / 2;
    for (size_t i = 0; i < stoneCount; ++i) {
        const size_t slot = i % 2 == 0 ? i / 2 : firstPlayerCount + i / 2;
        const Square sq = squareOfMove(moves[i]);
        bytes[2 * slot] = uint8_t(xOf(sq));
        bytes[2 * slot + 1] = uint8_t(yOf(sq));
    }
    canonicaliseStones(bytes.data(), stoneCount, uint8_t(xSize), uint8_t(ySize));
    return bytes;
}

}  // namespace vostrel
