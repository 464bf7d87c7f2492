// Game records as text: moves as "h8h9j10" (column letter from 'a', row
// number from 1), as the command line and the evaluation tools write them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/geometry.h"

namespace vostrel {

std::string recordSquareText(Square s);
// The squares of a record, or nothing if a move is malformed or off a board
// of the given size. Repeats are not checked.
std::optional<std::vector<Square>> parseRecord(const std::string& text, uint32_t xSize, uint32_t ySize);

}  // namespace vostrel
