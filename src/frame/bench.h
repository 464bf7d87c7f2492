// The benchmark: fixed-depth searches of the built-in positions, timed.
#pragma once

#include <cstdint>

#include "board/rule.h"

namespace vostrel {

constexpr int BENCH_DEPTH = 16;

// Searches the 39 built-in positions one after another on the thread pool, writes
// one line per position and a summary line to standard error, and returns the
// total node count. `multiPV` lines are searched at each, under `rule` (the
// same positions for every rule). The pool and the transposition table must be set up.
uint64_t runBenchmark(uint64_t multiPV, Rule rule = DEFAULT_RULE);

}  // namespace vostrel
