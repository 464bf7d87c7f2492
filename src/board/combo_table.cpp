/*
 * Builds, once per process, a 65536-entry table that maps a colour's four direction LineCodes to
 * its SquareCode. Each LineCode takes a 4-bit field of the index, so the index is codes[0] +
 * 16·codes[1] + 256·codes[2] + 4096·codes[3]. Indices where any field is 14 or 15 are never
 * written.
 */
#include <mutex>

#include "board/pattern_table.h"

namespace vostrel {

uint8_t comboTable[65536];

namespace {

// Only codes below 14 are enumerated, so each code fits its 4-bit index field.
constexpr uint32_t LINE_CODE_COUNT = 14;

// A colour's raw SquareCode from its LineCodes in the four directions.
uint8_t squareCodeOf(const uint32_t (&codes)[DIRECTION_COUNT]) {
    int count[LINE_CODE_COUNT] = {};
    // A tally per LineCode, so the rules below depend only on which codes occur and how often, not
    // on their direction.
    for (uint32_t c : codes) ++count[c];
    const int fours = count[LINE_FOUR] + count[LINE_FOUR_CLOSED_THREE];
    const int threes = count[LINE_SPLIT_THREE] + count[LINE_SOLID_THREE];
    const int closedThrees = count[LINE_CLOSED_THREE] + count[LINE_TWO_CLOSED_THREES];
    // The order sets precedence: fives win over forbidden lines, and fours are classed before
    // threes. For example, LINE_FOUR in two directions gives fours = 2 and so CODE_OPEN_FOUR.
    if (count[LINE_FIVE_ON_BOARD] > 0) return CODE_FIVE_ON_BOARD;
    if (count[LINE_FIVE] > 0) return CODE_FIVE;
    if (count[LINE_OVERLINE] + count[LINE_DOUBLE_FOUR] > 0) return CODE_FORBIDDEN;
    if (count[LINE_OPEN_FOUR] > 0) return CODE_OPEN_FOUR;
    if (fours >= 2) return CODE_OPEN_FOUR;
    if (fours == 1 && threes >= 1) return CODE_FOUR_THREE;
    if (fours == 0 && threes >= 2) return CODE_DOUBLE_THREE;
    // Example: {LINE_FOUR, LINE_CLOSED_THREE, 0, 0} gives fours 1, threes 0, closedThrees 1, which
    // lands here as CODE_FOUR_PLUS.
    if (count[LINE_FOUR_CLOSED_THREE] > 0 || (count[LINE_FOUR] > 0 && closedThrees > 0))
        return CODE_FOUR_PLUS;
    // These run before CODE_FOUR and CODE_THREE, so a closed three next to one three becomes
    // CODE_THREE_PLUS rather than CODE_THREE.
    if (count[LINE_CLOSED_THREE] > 0 && threes == 1) return CODE_THREE_PLUS;
    if (count[LINE_CLOSED_THREE] >= 2) return CODE_THREE_PLUS;
    if (count[LINE_TWO_CLOSED_THREES] > 0) return CODE_THREE_PLUS;
    if (count[LINE_FOUR] == 1) return CODE_FOUR;
    if (threes == 1) return CODE_THREE;
    return CODE_NOTHING;
}

void buildComboTable() {
    uint32_t codes[DIRECTION_COUNT];
    // Four nested loops visit all 14^4 = 38416 combinations.
    for (codes[3] = 0; codes[3] < LINE_CODE_COUNT; ++codes[3])
        for (codes[2] = 0; codes[2] < LINE_CODE_COUNT; ++codes[2])
            for (codes[1] = 0; codes[1] < LINE_CODE_COUNT; ++codes[1])
                for (codes[0] = 0; codes[0] < LINE_CODE_COUNT; ++codes[0])
                    comboTable[codes[0] + 16 * codes[1] + 256 * codes[2] + 4096 * codes[3]] =
                        squareCodeOf(codes);
}

std::once_flag comboTableBuilt;

}  // namespace

// Concurrent callers block until the single build has finished.
void initComboTable() { std::call_once(comboTableBuilt, buildComboTable); }

}  // namespace vostrel
