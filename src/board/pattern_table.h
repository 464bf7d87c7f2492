// Precomputed answers for every eleven-cell line window.
#pragma once

#include <cstdint>

#include "board/geometry.h"

namespace vostrel {

// PatternEntry layout:
//   bits 0-7   LineCode for OWN        bits 8-15  LineCode for OPPONENT
//   bits 16-23 score for OWN           bits 24-31 score for OPPONENT
//   bits 32-47 KeyInfo for OWN         bits 48-63 KeyInfo for OPPONENT
// KeyInfo = level << 11 | key-point mask (window cells 0..10, never cell 5).
using PatternEntry = uint64_t;
// Window cells whose entries must be read again after the centre stone comes or goes.
using UpdateMask = uint16_t;

constexpr uint32_t WINDOW_COUNT = 1u << 22;

// LineCodes.
constexpr uint8_t LINE_OCCUPIED = 0;
constexpr uint8_t LINE_NONE = 1;
constexpr uint8_t LINE_CLOSED_THREE = 2;
constexpr uint8_t LINE_TWO_CLOSED_THREES = 3;
constexpr uint8_t LINE_OVERLINE = 5;
constexpr uint8_t LINE_DOUBLE_FOUR = 6;
constexpr uint8_t LINE_SPLIT_THREE = 7;
constexpr uint8_t LINE_SOLID_THREE = 8;
constexpr uint8_t LINE_FOUR = 9;
constexpr uint8_t LINE_FOUR_CLOSED_THREE = 10;
constexpr uint8_t LINE_OPEN_FOUR = 11;
constexpr uint8_t LINE_FIVE = 12;
constexpr uint8_t LINE_FIVE_ON_BOARD = 13;

// KeyInfo levels.
constexpr uint32_t LEVEL_ON_BOARD = 0;  // five on board, or restricted overline
constexpr uint32_t LEVEL_FIVE = 1;
constexpr uint32_t LEVEL_FOUR = 2;
constexpr uint32_t LEVEL_THREE = 3;
constexpr uint32_t LEVEL_NOTHING = 5;

// SquareCodes.
constexpr uint8_t CODE_NOTHING = 0;
constexpr uint8_t CODE_FORBIDDEN = 1;
constexpr uint8_t CODE_THREE_PLUS = 2;
constexpr uint8_t CODE_THREE = 3;
constexpr uint8_t CODE_FOUR = 4;
constexpr uint8_t CODE_FOUR_PLUS = 5;
constexpr uint8_t CODE_DOUBLE_THREE = 6;
constexpr uint8_t CODE_FOUR_THREE = 7;
constexpr uint8_t CODE_OPEN_FOUR = 8;
constexpr uint8_t CODE_FIVE = 9;
constexpr uint8_t CODE_FIVE_ON_BOARD = 10;
constexpr int SQUARE_CODE_COUNT = 11;

// Builds both mirror copies of the PatternEntry and UpdateMask tables.
// Called once at start-up; later calls do nothing.
void initPatternTables();
// Builds the ComboTable. Called once at start-up; later calls do nothing.
void initComboTable();

// The copy in which `restrictedColor` (OWN or OPPONENT) is the restricted colour.
const PatternEntry* patternTableFor(uint32_t restrictedColor);
const UpdateMask* updateMaskTableFor(uint32_t restrictedColor);

extern uint8_t comboTable[65536];
inline uint8_t combo(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3) {
    return comboTable[d0 + 16 * d1 + 256 * d2 + 4096 * d3];
}

inline uint32_t lineCode(PatternEntry e, uint32_t colour) {
    return uint32_t(e >> (8 * colourIndex(colour))) & 0xFF;
}
inline uint32_t patternScore(PatternEntry e, uint32_t colour) {
    return uint32_t(e >> (16 + 8 * colourIndex(colour))) & 0xFF;
}
inline uint32_t keyInfo(PatternEntry e, uint32_t colour) {
    return uint32_t(e >> (32 + 16 * colourIndex(colour))) & 0xFFFF;
}
inline uint32_t keyLevel(uint32_t info) { return info >> 11; }
inline uint32_t keyPoints(uint32_t info) { return info & 0x7FF; }

}  // namespace vostrel
