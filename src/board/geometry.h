// Board geometry: squares, moves, colours, directions and packed lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vostrel {

using Square = uint32_t;    // x * 32 + y
using Move = uint32_t;      // see the bit layout below
using LineWord = uint64_t;  // 2-bit cells, five WALL cells before cell 0

// Colours as they appear in Move bits 10-11 and in the board array. OWN is the
// engine's colour and OPPONENT the manager's, whoever is to move; the side to
// move is Position::sideToMove().
constexpr uint32_t OWN = 1024;
constexpr uint32_t OPPONENT = 2048;
constexpr uint32_t WALL = 3072;
constexpr uint32_t COLOUR_MASK = 0xC00;

// Move layout:
//   bits 0-9   Square
//   bits 10-11 colour code (1 OWN, 2 OPPONENT)
//   bits 12-13 direction of the threat entry it came from
//   bits 14-24 key-point mask of that line window
//   bits 25-26 level of that line pattern
//   bits 27-30 SquareCode of the square for that colour
//   bit 31     generator flag (makes or blocks a five)
constexpr Move NO_MOVE = 0;
constexpr Move NULL_MOVE = 1023;  // the search's pass; carries no colour
constexpr Move SQUARE_MASK = 0x3FF;
constexpr Move PLAIN_MOVE_MASK = 0xFFF;  // square and colour
constexpr Move FIVE_FLAG = 0x80000000u;

// A played move, as opposed to "no move" and the null move: it carries colour bits.
inline bool isRealMove(Move m) { return m > NULL_MOVE; }
// The move with its colour bits set to `colour` (a threat entry or a killer
// written for the side that is to play it).
inline Move withColour(Move m, uint32_t colour) { return (m & ~COLOUR_MASK) | colour; }

constexpr uint32_t MIN_BOARD_SIDE = 5;
constexpr uint32_t MAX_BOARD_SIDE = 20;
constexpr uint32_t MAX_LINE_LENGTH = 20;

// Fixed capacities inside a Position, larger than the largest board.
constexpr int STRAIGHT_LINE_CAPACITY = 22;  // lines per straight family
constexpr int DIAGONAL_LINE_CAPACITY = 43;  // lines per diagonal family
constexpr int LINE_CAPACITY = 2 * STRAIGHT_LINE_CAPACITY + 2 * DIAGONAL_LINE_CAPACITY;
constexpr int SLOT_CAPACITY = 704;          // 22 x 32 per-square records
constexpr int BOARD_CAPACITY = 1024;        // board contents, every 10-bit Square
constexpr int PLAYABLE_SQUARES = 640;       // every Square of a 20 x 20 board is below 640
constexpr int HISTORY_CAPACITY = 640;

constexpr int DIRECTION_COUNT = 4;
// Square step of each direction: x+1; y+1; x+1,y-1; x+1,y+1.
constexpr std::array<int, DIRECTION_COUNT> DIRECTION_STEP = {32, 1, 31, 33};

constexpr Square squareOf(uint32_t x, uint32_t y) { return x * 32 + y; }
// Square `offset` steps along direction d from s. Off-board results (also those
// that wrap below zero) fail Position::onBoard, since a board side is at most
// 20 of the 32 columns and offsets stay within 5 steps.
constexpr Square stepFrom(Square s, int offset, uint32_t d) { return Square(int(s) + offset * DIRECTION_STEP[d]); }
constexpr uint32_t xOf(Square s) { return s >> 5; }
constexpr uint32_t yOf(Square s) { return s & 31; }
constexpr uint32_t colourOf(Move m) { return m & COLOUR_MASK; }
constexpr Square squareOfMove(Move m) { return m & SQUARE_MASK; }
constexpr uint32_t cellCode(uint32_t colour) { return colour >> 10; }
constexpr uint32_t otherColour(uint32_t colour) { return colour ^ COLOUR_MASK; }
// Index 0 for OWN, 1 for OPPONENT: the layout of every per-colour array.
constexpr int colourIndex(uint32_t colour) { return int(colour >> 10) - 1; }

// Per line index i: [0] clears cell i, [c] is cell code c placed at cell i.
struct CellMaskRow {
    uint64_t clear;
    uint64_t value[4];  // value[0] is 0
};
extern const std::array<CellMaskRow, MAX_LINE_LENGTH> cellMasks;

// A LineWord of length n before any stone: walls on both sides.
constexpr LineWord emptyLineWord(uint32_t n) {
    return LineWord(0x3FF) | (LineWord(0x3FF) << (2 * n + 10));
}

// The eleven cells i-5 .. i+5 of a line, centre at bits 10-11.
constexpr uint32_t windowAt(LineWord word, uint32_t i) {
    return uint32_t(word >> (2 * i)) & 0x3FFFFF;
}

// Text of a move in report lines; yxMode selects the board GUI notation.
std::string moveText(Move move, uint32_t xSize, bool yxMode);

}  // namespace vostrel
