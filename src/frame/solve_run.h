// `vostrel solve`: a forced win in a position given as a game record.
#pragma once

#include <cstdint>
#include <string>

#include "board/rule.h"

namespace vostrel {

constexpr int64_t DEFAULT_SOLVE_MS = 5000;

// Plays the record (Black first, 15 x 15, under `rule`) and looks for a forced
// win of the side to move. Prints the line or "none found" on standard output
// and returns the exit status: 0, or 1 for a record that cannot be played.
int runSolve(const std::string& record, int64_t timeMs, Rule rule = DEFAULT_RULE);

}  // namespace vostrel
