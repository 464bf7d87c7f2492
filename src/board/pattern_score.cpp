#include "board/pattern_score.h"

#include <algorithm>
#include <bit>

#include "board/pattern_table.h"
#include "board/window_cells.h"

namespace vostrel {

namespace {

// Per five-cell stretch through the centre, by the number of the colour's own
// stones already in it: a live stretch is room to build a five in.
constexpr int BUILD_WEIGHT[5] = {20, 30, 42, 56, 56};
// Per stretch through the centre that is live for the other colour, by the
// number of that colour's stones in it: a stone here kills that stretch.
constexpr int BLOCK_WEIGHT[5] = {8, 12, 20, 32, 48};
// The restricted colour has fewer live stretches (those that can only end in an
// overline are dead to it), so each live one is worth a little more: 102 %.
constexpr int RESTRICTED_PERCENT = 102;

}  // namespace

// The score is the pattern potential of the centre along this line:
//   sum over the five stretches of five cells that contain the centre of
//     BUILD_WEIGHT[own stones]   when the stretch is live for the colour
//   + BLOCK_WEIGHT[other stones] when it is live for the other colour,
// where a stretch is live for a colour when it holds no wall and no stone of
// the other colour and, for the restricted colour, is not flanked by one of
// its own stones (filling it would make six). An empty line gives
// 5 x (20 + 8) = 140, and 142 for the restricted colour; a wall on one side
// leaves a single stretch. A forbidden line shape (overline, double four)
// is worth nothing to the restricted colour: it may not play there.
uint8_t cellScore(uint32_t window, bool restricted, uint32_t lineCode) {
    if (restricted && (lineCode == LINE_OVERLINE || lineCode == LINE_DOUBLE_FOUR)) return 0;
    const WindowCells cells = windowCells(window & ~(3u << (2 * WINDOW_CENTRE)));
    const bool otherRestricted = !restricted;
    constexpr uint32_t STRETCH = 0x1F;
    int total = 0;
    for (int first = WINDOW_CENTRE - 4; first <= WINDOW_CENTRE; ++first) {
        const uint32_t stretch = STRETCH << first;
        const uint32_t flanks = 1u << (first - 1) | 1u << (first + 5);
        if (stretch & cells.wall) continue;
        const int own = std::popcount(stretch & cells.own);
        const int other = std::popcount(stretch & cells.other);
        const bool liveForOwn = other == 0 && !(restricted && (flanks & cells.own));
        const bool liveForOther = own == 0 && !(otherRestricted && (flanks & cells.other));
        if (liveForOwn) total += BUILD_WEIGHT[own];
        if (liveForOther) total += BLOCK_WEIGHT[other];
    }
    if (restricted) total = total * RESTRICTED_PERCENT / 100;
    return uint8_t(std::min(total, 255));
}

}  // namespace vostrel
