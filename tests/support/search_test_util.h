// Positions for the search tests, drawn as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/pattern_table.h"
#include "board/position.h"
#include "search/limits.h"
#include "search/thread.h"
#include "search/timeman.h"

namespace vostrel::test {

inline void initTables() {
    initPatternTables();
    initComboTable();
}

// rows[y][x]: 'x' an OWN stone, 'o' an OPPONENT stone, anything else empty.
// The board is rows[0].size() wide and rows.size() high. `toMove` moves next;
// `restricted` is bound by the Renju restrictions. Both colours need a stone.
inline std::unique_ptr<Position> positionFrom(const std::vector<std::string>& rows, uint32_t toMove,
                                              uint32_t restricted) {
    initTables();
    auto pos = std::make_unique<Position>();
    pos->create(uint32_t(rows[0].size()), uint32_t(rows.size()));
    pos->setBlackSide(restricted);
    // The side to move follows from the colour placed last.
    for (uint32_t colour : {toMove, otherColour(toMove)})
        for (uint32_t y = 0; y < rows.size(); ++y)
            for (uint32_t x = 0; x < rows[y].size(); ++x) {
                char c = rows[y][x];
                uint32_t stone = c == 'x' ? OWN : c == 'o' ? OPPONENT : 0;
                if (stone == colour) pos->doMove(squareOf(x, y) | colour);
            }
    return pos;
}

// The same drawing with the colours exchanged, so one picture serves both colours.
inline std::vector<std::string> swapColours(std::vector<std::string> rows) {
    for (std::string& row : rows)
        for (char& c : row) c = c == 'x' ? 'o' : c == 'o' ? 'x' : c;
    return rows;
}

// Runs the engine's own search (the driver, no host, no clock) of a copy of
// `pos` to `depth` and returns the best root move's score. The main thread's
// root candidates then hold the ranking, and its position the searched copy.
// The thread pool must have its thread and the transposition table its size.
inline int searchToDepth(const Position& pos, int depth) {
    SearchLimits limits;
    limits.depth = depth;
    limits.startTime = nowMs();
    threadPool.beginSearch(pos, limits, nullptr, false);
    threadPool.awaitSearchEnd();
    return threadPool.mainThread().rootCandidates.at(0).score;
}

}  // namespace vostrel::test
