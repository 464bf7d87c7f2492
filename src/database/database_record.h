// One stored position: the exact bytes of a record in the database file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/rule.h"

namespace vostrel {

// Record bytes, little-endian:
//   0            keyLen (2)
//   2            key (keyLen): tag 2, x-size, y-size, then (x, y) byte pairs,
//                the first player's stones, then the second player's,
//                each group ascending by x * 32 + y
//   2 + keyLen   dataLen (2)
//   4 + keyLen   data (dataLen): label (1), value (2, signed), depth (2),
//                then an optional text the engine keeps but never writes
// A record from makeKey or load always satisfies
// bytes.size() == 4 + keyLen() + dataLen().
struct DatabaseRecord {
    std::vector<uint8_t> bytes;

    uint16_t keyLen() const { return readU16(0); }
    uint16_t dataLen() const { return readU16(2u + keyLen()); }
    const uint8_t* key() const { return bytes.data() + 2; }
    uint8_t* key() { return bytes.data() + 2; }
    const uint8_t* data() const { return key() + keyLen() + 2; }
    uint8_t* data() { return key() + keyLen() + 2; }

    // A record with dataLen below 5 reads as its first data byte (0 without
    // data), value 0 and depth 0.
    uint8_t label() const { return dataLen() == 0 ? 0 : data()[0]; }
    int16_t value() const { return dataLen() < DATA_FIELDS_LEN ? 0 : int16_t(readU16(dataOffset() + 1)); }
    uint16_t depth() const { return dataLen() < DATA_FIELDS_LEN ? 0 : readU16(dataOffset() + 3); }
    // Proven: the label says a sure win or loss for the player who moved last.
    bool isProven() const;

    static constexpr uint16_t DATA_FIELDS_LEN = 5;

private:
    size_t dataOffset() const { return 4u + keyLen(); }
    uint16_t readU16(size_t at) const { return uint16_t(bytes[at] | (bytes[at + 1] << 8)); }
};

constexpr uint8_t LABEL_WIN = 119;   // 'w': the player who moved last has a proven win
constexpr uint8_t LABEL_LOSS = 108;  // 'l': a proven loss for that player
constexpr uint8_t LABEL_NONE = 255;  // no proven result
// A key's tag names the rule its position was played under, so that a record
// never answers for another rule. Files written before other rules were
// played hold Renju's tag only, and read as Renju.
constexpr uint8_t KEY_TAG = 2;  // Renju
constexpr uint8_t FREESTYLE_KEY_TAG = 0;
constexpr uint8_t STANDARD_KEY_TAG = 1;
constexpr uint8_t keyTagOf(Rule rule) {
    return rule.kind == RuleKind::FREESTYLE ? FREESTYLE_KEY_TAG
           : rule.kind == RuleKind::STANDARD ? STANDARD_KEY_TAG
                                             : KEY_TAG;
}
constexpr uint16_t KEY_HEADER_LEN = 3;  // tag, x-size, y-size
// The key of a full 20 x 20 board; no longer key can come from this engine.
constexpr uint16_t MAX_KEY_LEN = KEY_HEADER_LEN + 2 * 400;

// Key order: shorter keys first, then the key bytes as unsigned bytes.
// Returns a negative, zero or positive number.
int compareKeys(const DatabaseRecord& a, const DatabaseRecord& b);
inline bool keyBefore(const DatabaseRecord& a, const DatabaseRecord& b) { return compareKeys(a, b) < 0; }
inline bool sameKey(const DatabaseRecord& a, const DatabaseRecord& b) { return compareKeys(a, b) == 0; }

// Whether `incoming` should take the place of `existing` (equal keys):
// a proven result beats an unproven one, of two proven results the larger
// value magnitude wins, of two unproven ones the greater depth; ties keep
// the existing record.
bool replacesExisting(const DatabaseRecord& existing, const DatabaseRecord& incoming);

}  // namespace vostrel
