// The score byte of a PatternEntry: how much a stone on the centre is worth
// to one colour along one line.
#pragma once

#include <cstdint>

#include "board/rule.h"

namespace vostrel {

// Stretches hold 0..4 of a colour's stones besides the empty centre.
constexpr int STRETCH_FILLS = 5;

// The five-cell stretches through the centre of a line, counted by what they
// are worth to the colour whose score it is: `build[k]` stretches are live for
// it and hold k of its stones, `block[k]` are live for the other colour and
// hold k of that colour's stones (a stone on the centre kills them).
struct StretchCounts {
    uint8_t build[STRETCH_FILLS];
    uint8_t block[STRETCH_FILLS];
};

// Weight of one stretch of each kind; a score is the clamped dot product.
struct StretchWeights {
    int build[STRETCH_FILLS];
    int block[STRETCH_FILLS];
};

// The weights a rule's tables are built with for a colour it restricts or not
// (outside Renju no colour is restricted).
const StretchWeights& stretchWeights(RuleKind kind, bool restricted);

// Stretch counts of the colour whose stones are cell code 1 in `window`, read
// by `own`, against the other colour read by `other`; the centre regarded as empty.
StretchCounts stretchCounts(uint32_t window, ColourRule own, ColourRule other);

// Whether a restricted colour may not play the centre along this line at all
// (overline, double four): such a line scores nothing for it.
bool forbiddenLine(ColourRule rule, uint32_t lineCode);

// Score of the colour whose stones are cell code 1 in `window` under a rule of
// `kind`, the centre regarded as empty. `lineCode` is that colour's LineCode
// for the empty centre.
uint8_t cellScore(uint32_t window, RuleKind kind, ColourRule own, ColourRule other, uint32_t lineCode);

}  // namespace vostrel
