// Board diagrams and the built-in positions of the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/geometry.h"

namespace vostrel {

// A diagram describes an n x n board row by row in 2n² characters: every cell is a
// blank followed by its character, cell (x, y) at index 2(ny + x) + 1.
//   X  a colour-1 stone (the restricted colour)    !  a marked colour-1 move
//   O  a colour-2 stone                            ?  a marked colour-2 move
// Any other character is an empty cell.
struct Diagram {
    uint32_t size = 0;        // n; 0 when the text length fits no board
    std::vector<Move> stones; // column by column (x, then y), colour 1 as OWN, colour 2 as OPPONENT
    std::vector<Move> marks;  // the marked moves, same order and colour flags
};

// Board side for a diagram of `length` characters (5..20), 0 for any other length.
uint32_t diagramSide(std::size_t length);

Diagram parseDiagram(std::string_view text);

constexpr int BENCH_POSITION_COUNT = 39;

// The 800-character diagram of built-in position `number` (1..39).
std::string benchPositionDiagram(int number);

}  // namespace vostrel
