// Consistency checks of a Position's incremental state, for tests and debugging.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vostrel {

// Rebuilds every derived field from the stones alone and lists each field
// where the Position's incremental state differs; empty when consistent.
// Left out on purpose: score bytes of slots (refreshed only inside UpdateMasks),
// the slots of stones, and the codes of a five's other stones (stones keep the
// code they had when placed). The key may differ from the stones' key by the
// side key only; a caller that knows the passes on the stack checks it exactly.
std::vector<std::string> verifyPosition(const Position& pos);

// Lists the differences between two Positions in every field a game reads:
// board, lines, slots (all bits), SquareCodes, side to move, restricted side
// and the current StateRecord (threat lists in order). Empty when equal.
std::vector<std::string> comparePositions(const Position& a, const Position& b);

}  // namespace vostrel
