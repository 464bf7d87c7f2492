/*
 * Tests the packed line word: two bits per cell with five wall cells of code 3 on each side,
 * 11-cell windows read around a cell, one-cell set and clear masks, and the text form of moves.
 */
#include <gtest/gtest.h>

#include "board/geometry.h"

using namespace vostrel;

TEST(Geometry, EmptyLineWordHasWallsOnlyOutsideTheBoard) {
    // A line of length 20: board cells at bits 10..49, trailing walls at 50..59.
    const LineWord w = emptyLineWord(20);
    for (int bit = 0; bit < 64; ++bit) {
        const bool set = (w >> bit) & 1;
        // Five wall cells of two bits make bits 0..9; bits 60..63 lie past the word's 30 cells and
        // stay clear.
        EXPECT_EQ(set, bit < 10 || (bit >= 50 && bit < 60)) << "bit " << bit;
    }
}

TEST(Geometry, WindowAtEdgesReadsWalls) {
    const uint32_t n = 9;
    LineWord w = emptyLineWord(n);
    w |= cellMasks[0].value[cellCode(OWN)];
    w |= cellMasks[n - 1].value[cellCode(OPPONENT)];
    // A window's centre sits at bits 10..11, so at cell 0 its five left cells read as walls, and
    // at cell n-1 its five right cells do.
    const uint32_t first = windowAt(w, 0);
    for (int j = 0; j < 5; ++j) EXPECT_EQ((first >> (2 * j)) & 3, 3u) << j;
    EXPECT_EQ((first >> 10) & 3, 1u);
    const uint32_t last = windowAt(w, n - 1);
    for (int j = 6; j < 11; ++j) EXPECT_EQ((last >> (2 * j)) & 3, 3u) << j;
    EXPECT_EQ((last >> 10) & 3, 2u);
}

TEST(Geometry, CellMasksSetAndClearOneCell) {
    LineWord w = emptyLineWord(15);
    const LineWord before = w;
    w |= cellMasks[7].value[2];
    EXPECT_EQ((w >> (2 * 7 + 10)) & 3, 2u);
    w &= cellMasks[7].clear;
    EXPECT_EQ(w, before);
}

TEST(Geometry, MoveText) {
    struct Case {
        Move move;
        uint32_t xSize;
        bool yx;
        const char* text;
    } cases[] = {
        {0, 15, false, "(none)"},
        {NULL_MOVE, 15, false, "(0000)"},
        {squareOf(7, 7) | OWN, 15, false, "Xh7"},
        {squareOf(7, 7) | OPPONENT, 15, false, "Oh7"},
        {squareOf(0, 12), 15, false, " a12"},
        {squareOf(7, 7) | OWN, 15, true, "h8"},
        {squareOf(0, 0) | OWN, 20, true, "a20"},
        {squareOf(31, 2) | OWN, 15, false, ""},
    };
    // With yx set the number is xSize minus y (15 - 7 = 8, 20 - 0 = 20) and no colour letter is
    // shown.
    for (const Case& c : cases) EXPECT_EQ(moveText(c.move, c.xSize, c.yx), c.text) << c.move;
}
