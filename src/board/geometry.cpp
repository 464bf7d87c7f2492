/*
 * Precomputes, for each line index, masks that clear or set a 2-bit cell in a LineWord. Also
 * formats a Move as report text, in either the engine's own form or the board GUI notation.
 */
#include "board/geometry.h"

namespace vostrel {

namespace {

std::array<CellMaskRow, MAX_LINE_LENGTH> buildCellMasks() {
    std::array<CellMaskRow, MAX_LINE_LENGTH> rows{};
    for (uint32_t i = 0; i < MAX_LINE_LENGTH; ++i) {
        // Five wall cells take the low 10 bits, so cell i sits at bits 2i+10. For example, i = 0
        // maps to bits 10-11.
        const uint32_t shift = 2 * i + 10;
        rows[i].clear = ~(uint64_t(3) << shift);
        for (uint64_t c = 0; c < 4; ++c) rows[i].value[c] = c << shift;
    }
    return rows;
}

}  // namespace

const std::array<CellMaskRow, MAX_LINE_LENGTH> cellMasks = buildCellMasks();

std::string moveText(Move move, uint32_t xSize, bool yxMode) {
    const Move plain = move & PLAIN_MOVE_MASK;
    if (plain == 0) return "(none)";
    if (plain == NULL_MOVE) return "(0000)";
    // x comes from bits 5-9 and y from bits 0-4; a field of 31 gives empty text.
    const uint32_t x = (move >> 5) & 31;
    const uint32_t y = move & 31;
    if (x == 31 || y == 31) return "";
    std::string text;
    if (yxMode) {
        text += char('a' + y);
        // Rows count from the bottom: on a 15-wide board, x = 0 prints as 15.
        text += std::to_string(int(xSize) - int(x));
        return text;
    }
    static constexpr char COLOUR_CHAR[4] = {' ', 'X', 'O', '.'};
    // Bits 10-11 select 'X' for OWN (1) and 'O' for OPPONENT (2).
    text += COLOUR_CHAR[(move >> 10) & 3];
    text += char('a' + x);
    text += std::to_string(y);
    return text;
}

}  // namespace vostrel
