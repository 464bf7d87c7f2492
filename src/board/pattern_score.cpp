#include "board/pattern_score.h"

#include <algorithm>
#include <bit>

#include "board/pattern_table.h"
#include "board/window_cells.h"

namespace vostrel {

namespace {

// A live stretch is room to build a five in (build), or room the other colour
// loses when a stone lands on the centre (block). Renju's rows per colour kind
// were fitted by tools/tune to 8000 datagen games (seeds 11-14, 218k quiet
// positions); stretches with 2-3 own stones add little beside the square codes.
constexpr StretchWeights RENJU_UNRESTRICTED = {{19, 13, 0, 0, 45}, {0, 11, 33, 22, 0}};
constexpr StretchWeights RENJU_RESTRICTED = {{15, 12, 0, 54, 0}, {4, 0, 17, 26, 51}};
// Freestyle and standard restrict no colour. Fitted by tools/tune --keep-proven
// to 16000 datagen games each (seeds 21-28, about 400k positions).
constexpr StretchWeights FREESTYLE_WEIGHTS = {{26, 33, 0, 0, 0}, {14, 16, 45, 51, 21}};
constexpr StretchWeights STANDARD_WEIGHTS = {{25, 52, 0, 0, 4}, {14, 12, 67, 81, 41}};

}  // namespace

const StretchWeights& stretchWeights(RuleKind kind, bool restricted) {
    switch (kind) {
        case RuleKind::FREESTYLE: return FREESTYLE_WEIGHTS;
        case RuleKind::STANDARD: return STANDARD_WEIGHTS;
        case RuleKind::RENJU: break;
    }
    return restricted ? RENJU_RESTRICTED : RENJU_UNRESTRICTED;
}

// A stretch is live for a colour when it holds no wall and no stone of the
// other colour and, for a colour that wins with exactly five only, is not
// flanked by one of its own stones (filling it would make six). An empty line
// has five stretches live for both colours; a wall on one side leaves a single stretch.
StretchCounts stretchCounts(uint32_t window, ColourRule ownRule, ColourRule otherRule) {
    const WindowCells cells = windowCells(window & ~(3u << (2 * WINDOW_CENTRE)));
    const bool exact = !ownRule.overlineWins;
    const bool otherExact = !otherRule.overlineWins;
    constexpr uint32_t STRETCH = 0x1F;
    StretchCounts counts{};
    for (int first = WINDOW_CENTRE - 4; first <= WINDOW_CENTRE; ++first) {
        const uint32_t stretch = STRETCH << first;
        const uint32_t flanks = 1u << (first - 1) | 1u << (first + 5);
        if (stretch & cells.wall) continue;
        const int own = std::popcount(stretch & cells.own);
        const int other = std::popcount(stretch & cells.other);
        const bool liveForOwn = other == 0 && !(exact && (flanks & cells.own));
        const bool liveForOther = own == 0 && !(otherExact && (flanks & cells.other));
        if (liveForOwn) ++counts.build[own];
        if (liveForOther) ++counts.block[other];
    }
    return counts;
}

bool forbiddenLine(ColourRule rule, uint32_t lineCode) {
    return rule.restricted && (lineCode == LINE_OVERLINE || lineCode == LINE_DOUBLE_FOUR);
}

uint8_t cellScore(uint32_t window, RuleKind kind, ColourRule own, ColourRule other, uint32_t lineCode) {
    if (forbiddenLine(own, lineCode)) return 0;
    const StretchCounts counts = stretchCounts(window, own, other);
    const StretchWeights& weights = stretchWeights(kind, own.restricted);
    int total = 0;
    for (int k = 0; k < STRETCH_FILLS; ++k)
        total += counts.build[k] * weights.build[k] + counts.block[k] * weights.block[k];
    return uint8_t(std::clamp(total, 0, 255));
}

}  // namespace vostrel
