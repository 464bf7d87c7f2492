// Static evaluation and the "must answer a threat" test.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vostrel {

// Static evaluations stay well inside the 16-bit table fields and below every proven result.
constexpr int EVAL_LIMIT = 20000;

// Score of the position for the side to move; `offset` (a search thread's evalOffset,
// 0 outside a search) is taken off the raw sum first.
int evaluate(const Position& pos, int32_t offset);

// The restricted side's forbidden squares as a burden on it, from OWN's point
// of view; counted only while the unrestricted side is to move.
int forbiddenPointTerm(const Position& pos);

// Whether `mover` (to move) has to answer a threat of the other side.
bool mustDefend(const Position& pos, uint32_t mover);
inline bool mustDefend(const Position& pos) { return mustDefend(pos, pos.sideToMove()); }

}  // namespace vostrel
