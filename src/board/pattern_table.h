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
constexpr int WINDOW_CELLS = 11;
constexpr int WINDOW_CENTRE = 5;
// Windows that can occur on a board: walls only as a run from either end,
// never at the centre (364 choices per side, three centre contents).
constexpr uint32_t REACHABLE_WINDOW_COUNT = 364 * 364 * 3;

// Content (0 empty, 1 OWN, 2 OPPONENT, 3 WALL) of window cell `cell`.
constexpr uint32_t windowCell(uint32_t window, int cell) { return (window >> (2 * cell)) & 3; }

// The window with OWN and OPPONENT stones exchanged (walls and empty cells stay).
constexpr uint32_t swapWindowColours(uint32_t window) {
    return ((window & 0x155555u) << 1) | ((window & 0x2AAAAAu) >> 1);
}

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
// LineCode 4 is unused. From LINE_OVERLINE up a line is a threat: the empty
// square keeps a threat entry for it.
constexpr uint8_t FIRST_THREAT_LINE = LINE_OVERLINE;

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
// Rebuilds both copies unconditionally (what initPatternTables runs once).
void generatePatternTables();
// Builds the ComboTable. Called once at start-up; later calls do nothing.
void initComboTable();

// The copy in which `restrictedColor` (OWN or OPPONENT) is the restricted colour.
// A Position keeps the pointers of its own restricted colour.
const PatternEntry* patternTableFor(uint32_t restrictedColor);
// The UpdateMask rule treats both colours alike, so both copies are one table.
const UpdateMask* updateMaskTableFor(uint32_t restrictedColor);

// The entry of `window` with the two colours' halves exchanged: the copy of one
// restricted colour is the other copy read through swapWindowColours.
constexpr PatternEntry mirrorEntry(PatternEntry e) {
    const uint64_t low = e & 0xFFFFFFFFu;
    const uint64_t high = e >> 32;
    const uint64_t lowSwapped = ((low & 0x00FF00FFu) << 8) | ((low >> 8) & 0x00FF00FFu);
    const uint64_t highSwapped = ((high & 0xFFFFu) << 16) | (high >> 16);
    return highSwapped << 32 | lowSwapped;
}

// One entry or mask computed directly from the template list and the slot rule,
// without the tables: the definition the generated tables are checked against.
PatternEntry computePatternEntry(uint32_t window, uint32_t restrictedColor);
UpdateMask computeUpdateMask(uint32_t window);

// Calls visit(window) for every reachable window whose centre is empty.
template <class Visit>
void forEachEmptyCentreWindow(Visit&& visit) {
    constexpr int SIDE_CELLS = 5;
    for (int leftWalls = 0; leftWalls <= SIDE_CELLS; ++leftWalls) {
        for (int rightWalls = 0; rightWalls <= SIDE_CELLS; ++rightWalls) {
            int freeCells[WINDOW_CELLS - 1];
            int freeCount = 0;
            uint32_t window = 0;
            for (int j = 0; j < WINDOW_CELLS; ++j) {
                if (j < leftWalls || j >= WINDOW_CELLS - rightWalls) {
                    window |= 3u << (2 * j);
                } else if (j != WINDOW_CENTRE) {
                    freeCells[freeCount++] = j;
                }
            }
            // Count through the free cells in base 3, lowest cell fastest.
            int digits[WINDOW_CELLS - 1] = {};
            while (true) {
                visit(window);
                int i = 0;
                while (i < freeCount && digits[i] == 2) {
                    digits[i] = 0;
                    window &= ~(3u << (2 * freeCells[i]));
                    ++i;
                }
                if (i == freeCount) break;
                ++digits[i];
                window += 1u << (2 * freeCells[i]);
            }
        }
    }
}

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

inline bool isThreeLine(uint32_t code) { return code == LINE_SPLIT_THREE || code == LINE_SOLID_THREE; }
inline bool isThreatLine(uint32_t code) { return code >= FIRST_THREAT_LINE; }

}  // namespace vostrel
