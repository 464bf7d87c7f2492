// Position keys and their symmetric images.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "database/position_database.h"

namespace vostrel {

namespace {

constexpr int SYMMETRY_COUNT = 8;

struct Stone {
    uint8_t x;
    uint8_t y;
};

// Image of one stone under symmetry `index` on an a by b board. Only 0, 1, 2
// and 5 (the mirrorings and the half turn) exist on rectangular boards.
// Byte arithmetic wraps, so even a malformed key transforms without fault.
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

// Keys of other lengths cannot hold whole stones; no symmetry changes them.
bool holdsStones(uint16_t keyLen) { return keyLen > KEY_HEADER_LEN && keyLen % 2 == 1; }

// Applies symmetry `index` to every stone of the key and sorts each player's
// stones again. Keys that cannot hold whole stones stay as they are.
void transformKey(uint8_t* key, uint16_t keyLen, int index) {
    if (!holdsStones(keyLen)) return;
    const uint8_t xSize = key[1];
    const uint8_t ySize = key[2];
    const size_t stoneCount = (keyLen - KEY_HEADER_LEN) / 2;
    std::vector<Stone> stones(stoneCount);
    std::memcpy(stones.data(), key + KEY_HEADER_LEN, 2 * stoneCount);
    for (Stone& s : stones) s = transformStone(s, index, xSize, ySize);
    const size_t firstPlayerCount = (stoneCount + 1) / 2;
    sortStones(stones.data(), stones.data() + firstPlayerCount);
    sortStones(stones.data() + firstPlayerCount, stones.data() + stoneCount);
    std::memcpy(key + KEY_HEADER_LEN, stones.data(), 2 * stoneCount);
}

}  // namespace

void PositionDatabase::Canonicalise(DatabaseRecord& record) {
    const uint16_t keyLen = record.keyLen();
    if (!holdsStones(keyLen)) return;
    const std::vector<uint8_t> original(record.key(), record.key() + keyLen);
    std::vector<uint8_t> best = original;
    transformKey(best.data(), keyLen, 0);
    std::vector<uint8_t> candidate(keyLen);
    for (int index = 1; index < SYMMETRY_COUNT; ++index) {
        candidate = original;
        transformKey(candidate.data(), keyLen, index);
        if (std::memcmp(candidate.data(), best.data(), keyLen) < 0) best.swap(candidate);  // ties: lower index
    }
    std::memcpy(record.key(), best.data(), keyLen);
}

DatabaseRecord PositionDatabase::MakeKey(std::span<const Move> moves, uint32_t xSize, uint32_t ySize) {
    const size_t stoneCount = moves.size();
    const size_t keyLen = KEY_HEADER_LEN + 2 * stoneCount;
    assert(keyLen <= 0xFFFF);
    DatabaseRecord record;
    record.bytes.assign(keyLen + 4 + DatabaseRecord::DATA_FIELDS_LEN, 0);
    uint8_t* out = record.bytes.data();
    out[0] = uint8_t(keyLen);
    out[1] = uint8_t(keyLen >> 8);
    out[2] = KEY_TAG;
    out[3] = uint8_t(xSize);
    out[4] = uint8_t(ySize);
    // First player's stones (even indices) in order, then the second player's.
    const size_t firstPlayerCount = (stoneCount + 1) / 2;
    for (size_t i = 0; i < stoneCount; ++i) {
        const size_t slot = i % 2 == 0 ? i / 2 : firstPlayerCount + i / 2;
        const Square sq = squareOfMove(moves[i]);
        out[2 + KEY_HEADER_LEN + 2 * slot] = uint8_t(xOf(sq));
        out[2 + KEY_HEADER_LEN + 2 * slot + 1] = uint8_t(yOf(sq));
    }
    out[2 + keyLen] = DatabaseRecord::DATA_FIELDS_LEN;
    Canonicalise(record);
    return record;
}

}  // namespace vostrel
