// Builds Positions for tests from text diagrams.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/pattern_table.h"
#include "board/position.h"

namespace vostrel::test {

inline void ensureTables() {
    initPatternTables();
    initComboTable();
}

// One string per y (top row y = 0), one character per x: 'x' an OWN stone,
// 'o' an OPPONENT stone, anything else empty. The board takes the diagram's
// extents unless larger ones are given; the diagram then sits at the top left.
// Stones are placed row by row; OWN is to move unless `ownToMove` is false.
// `restricted` is Black, restricted under Renju, the default rule.
inline std::unique_ptr<Position> positionFromDiagram(const std::vector<std::string>& rows,
                                                     uint32_t restricted = OWN, bool ownToMove = true,
                                                     uint32_t xSize = 0, uint32_t ySize = 0,
                                                     Rule rule = DEFAULT_RULE) {
    ensureTables();
    auto pos = std::make_unique<Position>();
    pos->setRule(rule);
    uint32_t width = 0;
    for (const std::string& row : rows) width = std::max<uint32_t>(width, uint32_t(row.size()));
    pos->create(std::max(width, xSize), std::max<uint32_t>(uint32_t(rows.size()), ySize));
    pos->setBlackSide(restricted);
    for (uint32_t y = 0; y < rows.size(); ++y) {
        for (uint32_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            if (c == 'x') pos->doMove(squareOf(x, y) | OWN);
            if (c == 'o') pos->doMove(squareOf(x, y) | OPPONENT);
        }
    }
    pos->ownToMove = ownToMove ? 1 : 0;
    return pos;
}

// The Square of the first occurrence of `mark` in the diagram.
inline Square findMark(const std::vector<std::string>& rows, char mark) {
    for (uint32_t y = 0; y < rows.size(); ++y) {
        const size_t x = rows[y].find(mark);
        if (x != std::string::npos) return squareOf(uint32_t(x), y);
    }
    return SQUARE_MASK;
}

}  // namespace vostrel::test
