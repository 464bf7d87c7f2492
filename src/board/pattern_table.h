// Precomputed answers for every eleven-cell line window.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "board/rule.h"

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

// The tables hold the reachable windows only, densely: a window's index is
// built from its left side (cells 0-4), its centre and its right side (cells
// 6-10), each side numbered among its 364 reachable contents. The two side
// tables take 20 KiB. An unreachable window gets an index of at least
// REACHABLE_WINDOW_COUNT: no entry of a real window.
// Few entries differ (about 1,600 per copy), so a copy keeps a 16-bit entry
// number per window (780 KiB) and the distinct entries once: the numbers
// mostly stay in the second-level cache and the entries in the first.
constexpr uint32_t SIDE_CONTENTS = 364;
constexpr uint32_t SIDE_VALUES = 1024;  // five cells, two bits each

namespace detail {

// Whether five cells (two bits each, cell 0 lowest) hold walls only as a run
// starting at cell `wallEnd` (0 for the left side, 4 for the right side).
constexpr bool isReachableSide(uint32_t side, int wallEnd) {
    bool wallRun = true;
    for (int k = 0; k < 5; ++k) {
        const int cell = wallEnd == 0 ? k : 4 - k;
        const bool wall = ((side >> (2 * cell)) & 3) == 3;
        if (wall && !wallRun) return false;
        wallRun = wall;
    }
    return true;
}

struct SideIndex {
    uint32_t left[SIDE_VALUES];             // left side -> its number times 3 * 364
    uint32_t centreRight[4 * SIDE_VALUES];  // window >> 10 (centre, then right side) -> centre * 364 + number
};

constexpr SideIndex makeSideIndex() {
    SideIndex t{};
    uint32_t left = 0, right = 0;
    uint32_t rightNumber[SIDE_VALUES] = {};
    for (uint32_t side = 0; side < SIDE_VALUES; ++side) {
        const bool leftOk = isReachableSide(side, 0);
        t.left[side] = leftOk ? 3 * SIDE_CONTENTS * left++ : REACHABLE_WINDOW_COUNT;
        rightNumber[side] = isReachableSide(side, 4) ? right++ : REACHABLE_WINDOW_COUNT;
    }
    for (uint32_t centre = 0; centre < 4; ++centre) {
        for (uint32_t side = 0; side < SIDE_VALUES; ++side) {
            const bool ok = centre < 3 && rightNumber[side] < SIDE_CONTENTS;
            t.centreRight[side << 2 | centre] =
                ok ? centre * SIDE_CONTENTS + rightNumber[side] : REACHABLE_WINDOW_COUNT;
        }
    }
    return t;
}

inline constexpr SideIndex SIDE_INDEX = makeSideIndex();

}  // namespace detail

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

// Builds the copies of the PatternEntry table for `rule` (Renju has two
// mirror copies, one per colour that can be Black; the other rules one each)
// and the UpdateMask table. Later calls for the same rule do nothing; a
// table read through patternTableFor is built on first use.
void initPatternTables(Rule rule = DEFAULT_RULE);
// Rebuilds the copies of `rule` unconditionally (what initPatternTables runs once).
void generatePatternTables(Rule rule = DEFAULT_RULE);
// Builds the ComboTable. Called once at start-up; later calls do nothing.
void initComboTable();

// Room for the distinct entries of one copy; generation fails loudly beyond it.
constexpr uint32_t MAX_DISTINCT_ENTRIES = 4096;

// One table copy, read as table[patternIndex(window)].
struct PatternTable {
    const uint16_t* numbers = nullptr;   // [patternIndex(window)] -> entry number
    const PatternEntry* entries = nullptr;  // [entry number]
    PatternEntry operator[](uint32_t index) const { return entries[numbers[index]]; }
    bool operator==(const PatternTable&) const = default;
};

// The copy for `rule` with `blackColour` (OWN or OPPONENT) as Black, indexed
// by patternIndex. A Position keeps the copy of its own rule and Black.
PatternTable patternTableFor(Rule rule, uint32_t blackColour);
// The UpdateMasks, indexed by patternIndex. They mark every cell a stone can
// change under any rule, for both colours alike, so no rule needs a copy of its own.
const UpdateMask* updateMaskTable();

// Where the entry and the UpdateMask of `window` sit in the tables.
inline uint32_t patternIndex(uint32_t window) {
    return detail::SIDE_INDEX.left[window & (SIDE_VALUES - 1)] + detail::SIDE_INDEX.centreRight[window >> 10];
}

// The entry of `window` with the two colours' halves exchanged: the Renju copy
// of one Black is the other copy read through swapWindowColours.
constexpr PatternEntry mirrorEntry(PatternEntry e) {
    const uint64_t low = e & 0xFFFFFFFFu;
    const uint64_t high = e >> 32;
    const uint64_t lowSwapped = ((low & 0x00FF00FFu) << 8) | ((low >> 8) & 0x00FF00FFu);
    const uint64_t highSwapped = ((high & 0xFFFFu) << 16) | (high >> 16);
    return highSwapped << 32 | lowSwapped;
}

// One entry or mask computed directly from the template list and the slot rule,
// without the tables: the definition the generated tables are checked against.
PatternEntry computePatternEntry(uint32_t window, Rule rule, uint32_t blackColour);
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
