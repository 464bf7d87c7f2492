// Position keys and their symmetric images.
#include <algorithm>
#include <cassert>
#include <vector>

#include "board/symmetry.h"
#include "database/position_database.h"

namespace vostrel {

namespace {

// Keys of other lengths cannot hold whole stones; no symmetry changes them.
bool holdsStones(uint16_t keyLen) { return keyLen > KEY_HEADER_LEN && keyLen % 2 == 1; }

}  // namespace

void PositionDatabase::canonicalise(DatabaseRecord& record) {
    const uint16_t keyLen = record.keyLen();
    if (!holdsStones(keyLen)) return;
    // The header (tag, sizes) is the same in every image: only the stones decide.
    uint8_t* key = record.key();
    canonicaliseStones(key + KEY_HEADER_LEN, (keyLen - KEY_HEADER_LEN) / 2, key[1], key[2]);
}

DatabaseRecord PositionDatabase::makeKey(std::span<const Move> moves, uint32_t xSize, uint32_t ySize, Rule rule) {
    const size_t stoneCount = moves.size();
    const size_t keyLen = KEY_HEADER_LEN + 2 * stoneCount;
    assert(keyLen <= 0xFFFF);
    DatabaseRecord record;
    record.bytes.assign(keyLen + 4 + DatabaseRecord::DATA_FIELDS_LEN, 0);
    uint8_t* out = record.bytes.data();
    out[0] = uint8_t(keyLen);
    out[1] = uint8_t(keyLen >> 8);
    out[2] = keyTagOf(rule);
    out[3] = uint8_t(xSize);
    out[4] = uint8_t(ySize);
    const std::vector<uint8_t> stones = canonicalStones(moves, xSize, ySize);
    std::copy(stones.begin(), stones.end(), out + 2 + KEY_HEADER_LEN);
    out[2 + keyLen] = DatabaseRecord::DATA_FIELDS_LEN;
    return record;
}

}  // namespace vostrel
