// Game records of the evaluation tools: moves as "h8h9j10" (column letter,
// row number from 1), written by datagen and read back by datagen and tune.
#pragma once

#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/move_record.h"

namespace vostrel::tools {

inline std::string squareText(Square s) { return recordSquareText(s); }

inline std::vector<Square> parseMoves(const std::string& text) {
    std::vector<Square> squares;
    for (size_t i = 0; i < text.size();) {
        const uint32_t x = uint32_t(text[i++] - 'a');
        uint32_t y = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') y = y * 10 + uint32_t(text[i++] - '0');
        squares.push_back(squareOf(x, y - 1));
    }
    return squares;
}

}  // namespace vostrel::tools
