// SquareCodes with the Renju forbidden-move test, five detection and the
// short threat solver.
#pragma once

#include <cstdint>
#include <vector>

#include "board/position.h"

namespace vostrel {

// The squares a forbidden-move test has already examined. A test visits only
// a handful, so a short list beats clearing a bit set of every Square.
struct VisitedSquares {
    uint32_t count = 0;
    uint16_t squares[MAX_BOARD_SIDE * MAX_BOARD_SIDE];
    // Marks `s`; false when it was marked already.
    bool mark(Square s) {
        for (uint32_t k = 0; k < count; ++k)
            if (squares[k] == s) return false;
        squares[count++] = uint16_t(s);
        return true;
    }
};

// A three shape over window cells 2..8 (two bits per cell, cell 2 lowest),
// and the offsets, in steps from the centre, of its straight-four points.
struct ThreeShape {
    uint32_t mask;
    uint32_t stones;  // cells holding a stone, as cell code 1
    int candidates[2];
    int candidateCount;
};

constexpr uint32_t threeShapeCell(int cell, uint32_t code) { return code << (2 * (cell - 2)); }
constexpr uint32_t threeShapeCells(int first, int last) {
    uint32_t m = 0;
    for (int c = first; c <= last; ++c) m |= threeShapeCell(c, 3);
    return m;
}

// Tried in order, the first match wins; no match falls back to -2, +2.
inline constexpr ThreeShape THREE_SHAPES[] = {
    {threeShapeCells(2, 5), threeShapeCell(2, 1) | threeShapeCell(3, 1), {-1, 0}, 1},  // x x - M
    {threeShapeCells(2, 5), threeShapeCell(2, 1) | threeShapeCell(4, 1), {-2, 0}, 1},  // x - x M
    {threeShapeCells(2, 6), threeShapeCell(3, 1) | threeShapeCell(4, 1), {-3, 1}, 2},  // - x x M -
    {threeShapeCells(3, 6), threeShapeCell(3, 1) | threeShapeCell(6, 1), {-1, 0}, 1},  // x - M x
    {threeShapeCells(4, 7), threeShapeCell(4, 1) | threeShapeCell(7, 1), {1, 0}, 1},   // x M - x
    {threeShapeCells(4, 8), threeShapeCell(6, 1) | threeShapeCell(7, 1), {-1, 3}, 2},  // - M x x -
    {threeShapeCells(5, 8), threeShapeCell(6, 1) | threeShapeCell(8, 1), {2, 0}, 1},   // M x - x
    {threeShapeCells(5, 8), threeShapeCell(7, 1) | threeShapeCell(8, 1), {1, 0}, 1},   // M - x x
};
inline constexpr ThreeShape NO_THREE_SHAPE = {0, 0, {-2, 2}, 2};

// The shape of the three through the centre of `window` (the centre empty) for
// the colour whose cells hold `stoneCode` (1 or 2): where its straight four can be made.
inline const ThreeShape& threeShapeOf(uint32_t window, uint32_t stoneCode) {
    const uint32_t cells = (window >> 4) & 0x3FFF;
    for (const ThreeShape& shape : THREE_SHAPES)
        if ((cells & shape.mask) == shape.stones * stoneCode) return shape;
    return NO_THREE_SHAPE;
}

// The restricted colour's SquareCode for a combined code of CODE_DOUBLE_THREE,
// CODE_FOUR_THREE or CODE_OPEN_FOUR (which may hide a double four):
// CODE_FORBIDDEN when the move is a double four or a real double three.
// `dependsOnOthers` tells whether the answer read other squares' lines too
// (the realThrees test).
// When it did and `reach` is given, the squares it examined go there.
uint8_t refineRestricted(const Position& pos, Square s, uint32_t raw, bool& dependsOnOthers,
                         TestReach* reach = nullptr);

// Whether a stone on `stone` can change the forbidden-move test of `tested`,
// whose reach is `reach`: it lies within TEST_READ_DISTANCE along a line
// through `tested` or one of the examined squares.
inline bool stoneReaches(Square stone, Square tested, const TestReach& reach) {
    if (reach.count == TestReach::UNKNOWN) return true;
    auto aligned = [stone](Square q) {
        const int dx = int(xOf(stone)) - int(xOf(q));
        const int dy = int(yOf(stone)) - int(yOf(q));
        if (dx > TEST_READ_DISTANCE || dx < -TEST_READ_DISTANCE || dy > TEST_READ_DISTANCE ||
            dy < -TEST_READ_DISTANCE)
            return false;
        return dx == 0 || dy == 0 || dx == dy || dx == -dy;
    };
    if (aligned(tested)) return true;
    for (int k = 0; k < reach.count; ++k)
        if (aligned(reach.squares[k])) return true;
    return false;
}

// ComboTable indices of both colours' four LineCodes (each below 16), built
// straight from the LineCode bytes of the four slots.
inline uint32_t ownComboIndex(const PatternEntry* sl) {
    return uint32_t(sl[0] & 0xF) | uint32_t(sl[1] & 0xF) << 4 | uint32_t(sl[2] & 0xF) << 8 |
           uint32_t(sl[3] & 0xF) << 12;
}
inline uint32_t opponentComboIndex(const PatternEntry* sl) {
    return uint32_t(sl[0] >> 8 & 0xF) | uint32_t(sl[1] >> 4 & 0xF0) | uint32_t(sl[2] & 0xF00) |
           uint32_t(sl[3] << 4 & 0xF000);
}

// The SquareCode of colour index c from its four LineCodes, before the
// forbidden-move test.
inline uint8_t rawSquareCode(const PatternEntry* sl, int c) {
    return comboTable[c == 0 ? ownComboIndex(sl) : opponentComboIndex(sl)];
}

// Whether the restricted colour's code `raw` calls for the forbidden-move test.
inline bool needsForbiddenTest(uint32_t raw) { return raw >= CODE_DOUBLE_THREE && raw <= CODE_OPEN_FOUR; }

// Colour index c's SquareCode of `s` from the Position's current slots;
// `restricted` tells whether c is the restricted colour. That colour's double
// threes, double fours and overlines become CODE_FORBIDDEN; when that test read
// other squares' lines too (the realThrees test), so that the code can change
// while the lines through `s` stay as they are, dependsOnOthers becomes true and
// `reach`, when given, receives the squares it examined.
inline uint8_t squareCodeOf(const Position& pos, Square s, int c, bool restricted, bool& dependsOnOthers,
                            TestReach* reach = nullptr) {
    const uint8_t raw = rawSquareCode(pos.slotsOf(s), c);
    if (!restricted || !needsForbiddenTest(raw)) [[likely]]
        return raw;
    return refineRestricted(pos, s, raw, dependsOnOthers, reach);
}

// Both colours' SquareCodes of `s`: [colourIndex]. Returns whether the
// restricted colour's code depends on other squares' lines (see squareCodeOf).
inline bool computeSquareCodes(const Position& pos, Square s, uint8_t codes[2], TestReach* reach = nullptr) {
    bool dependsOnOthers = false;
    const int r = colourIndex(pos.restrictedColor);
    codes[0] = squareCodeOf(pos, s, 0, r == 0, dependsOnOthers, reach);
    codes[1] = squareCodeOf(pos, s, 1, r == 1, dependsOnOthers, reach);
    return dependsOnOthers;
}

// Directions other than `excluded` (-1 for none) in which the restricted colour
// playing `s` makes a three that can still become a straight four.
int realThrees(const Position& pos, Square s, int excluded, VisitedSquares& visited);
// Whether the restricted colour may play `t`, the straight-four point of a
// three in `direction`, and so keep that three real.
bool isRealThreePoint(const Position& pos, Square t, int direction, VisitedSquares& visited);

inline bool isForbidden(const Position& pos, Square s) {
    return pos.hasRestrictedSide() && pos.squareCode(s, pos.restrictedColor) == CODE_FORBIDDEN;
}
// The restricted colour's forbidden squares, each once, in threat-list order;
// none under a rule that restricts nobody.
std::vector<Square> forbiddenSquares(const Position& pos);

// Signed distance for the side to move: > 0 it wins, < 0 it loses, 0 nothing
// proven. The magnitude is the plies to the finished five plus one. Plays and
// takes back moves; the Position is unchanged afterwards.
int threatCheck(Position& pos);
// For an unrestricted side to move: a four of its own lands on a forbidden
// square of the restricted opponent, which cannot block there.
bool trap(const Position& pos);

}  // namespace vostrel
