/*
 * Checks the diagram reader and the built-in benchmark positions. A diagram holds two characters
 * per cell, and parseDiagram sorts stones and marks into separate lists, each ordered column by
 * column. Every benchmark position must read as a 20 x 20 board with the listed counts and no
 * shared square.
 */
#include "frame/bench_positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace vostrel;

namespace {

// Each cell takes two characters, so 50 = 2 * 5 * 5 gives 5 and 800 gives 20. 32 (side 4) and 882
// (side 21) fall outside 5 to 20, and 49, 51 and 801 have no whole side, so all of them give 0.
TEST(Diagram, SideFollowsFromTheLength) {
    const struct {
        std::size_t length;
        uint32_t side;
    } cases[] = {{50, 5},  {72, 6},  {98, 7},   {128, 8},  {162, 9}, {200, 10}, {242, 11},
                 {288, 12}, {338, 13}, {392, 14}, {450, 15}, {512, 16}, {578, 17}, {648, 18},
                 {722, 19}, {800, 20}, {0, 0},   {32, 0},   {49, 0},  {51, 0},   {801, 0},
                 {882, 0}};
    for (const auto& c : cases) EXPECT_EQ(diagramSide(c.length), c.side) << c.length;
}

// A 5 x 5 diagram with one of each cell kind and some noise characters.
std::string smallDiagram() {
    std::string text(50, ' ');
    for (int i = 1; i < 50; i += 2) text[i] = '.';
    // Cell (x, y) is the second character of its pair, at index 2 * (5y + x) + 1; put(3, 0) writes
    // index 7.
    auto put = [&](int x, int y, char c) { text[2 * (5 * y + x) + 1] = c; };
    put(3, 0, 'X');
    put(1, 4, 'O');
    put(1, 2, 'X');
    put(4, 4, '!');
    put(0, 1, '?');
    put(2, 2, 'D');
    put(2, 3, '7');
    put(0, 0, 'x');  // lower case is not a stone
    return text;
}

// 'X' and 'O' become stones of each colour and '!' and '?' become marks, while 'D', '7' and the
// lower case 'x' are dropped. The expected order (1,2), (1,4), (3,0) sorts by column first.
TEST(Diagram, ReadsStonesColumnByColumnAndMarksApart) {
    const Diagram d = parseDiagram(smallDiagram());
    EXPECT_EQ(d.size, 5u);
    const std::vector<Move> stones = {squareOf(1, 2) | OWN, squareOf(1, 4) | OPPONENT,
                                      squareOf(3, 0) | OWN};
    EXPECT_EQ(d.stones, stones);
    const std::vector<Move> marks = {squareOf(0, 1) | OPPONENT, squareOf(4, 4) | OWN};
    EXPECT_EQ(d.marks, marks);
}

TEST(Diagram, UnknownLengthGivesAnEmptyBoardOfSizeZero) {
    // 52 characters fit no side, so nothing is read.
    const Diagram d = parseDiagram(smallDiagram() + " X");
    EXPECT_EQ(d.size, 0u);
    EXPECT_TRUE(d.stones.empty());
}

int countColour(const Diagram& d, uint32_t colour) {
    return int(std::count_if(d.stones.begin(), d.stones.end(),
                             [&](Move m) { return colourOf(m) == colour; }));
}

TEST(BenchPositions, AreTwentyByTwentyWithTheListedStones) {
    const struct {
        int number, colour1, colour2, marks;
    } cases[] = {
        {1, 3, 4, 2},   {2, 9, 10, 4},  {6, 9, 14, 3},  {14, 16, 16, 2},
        {18, 10, 11, 0}, {19, 27, 27, 0}, {28, 33, 34, 1}, {31, 6, 7, 2}, {39, 27, 27, 3},
    };
    for (const auto& c : cases) {
        const std::string text = benchPositionDiagram(c.number);
        ASSERT_EQ(text.size(), 800u) << c.number;
        const Diagram d = parseDiagram(text);
        EXPECT_EQ(d.size, 20u) << c.number;
        EXPECT_EQ(countColour(d, OWN), c.colour1) << c.number;
        EXPECT_EQ(countColour(d, OPPONENT), c.colour2) << c.number;
        EXPECT_EQ(int(d.marks.size()), c.marks) << c.number;
    }
    // Position 31 carries one mark of each colour.
    const Diagram d31 = parseDiagram(benchPositionDiagram(31));
    const std::vector<Move> marks = {squareOf(8, 12) | OPPONENT, squareOf(12, 12) | OWN};
    EXPECT_EQ(d31.marks, marks);
}

// Sorting puts equal squares next to each other, so adjacent_find reaching the end means no square
// holds both a stone and a mark, or two of either.
TEST(BenchPositions, NoSquareHoldsTwoThings) {
    for (int i = 1; i <= BENCH_POSITION_COUNT; ++i) {
        const Diagram d = parseDiagram(benchPositionDiagram(i));
        std::vector<Square> squares;
        for (Move m : d.stones) squares.push_back(squareOfMove(m));
        for (Move m : d.marks) squares.push_back(squareOfMove(m));
        std::sort(squares.begin(), squares.end());
        EXPECT_EQ(std::adjacent_find(squares.begin(), squares.end()), squares.end()) << i;
    }
}

}  // namespace
