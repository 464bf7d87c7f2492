// The score byte of a PatternEntry: how much a stone on the centre is worth
// to one colour along one line.
#pragma once

#include <cstdint>

namespace vostrel {

// Score of the colour whose stones are cell code 1 in `window`, the centre
// regarded as empty. `lineCode` is that colour's LineCode for the empty centre.
uint8_t cellScore(uint32_t window, bool restricted, uint32_t lineCode);

}  // namespace vostrel
