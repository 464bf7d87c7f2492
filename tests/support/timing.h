// Time allowances of the tests. A bound is the configured time (turn time,
// ponder time) plus an allowance that a Release build on a busy two-core
// machine keeps; sanitizer builds run several times slower and get a larger
// one, or skip a bound that only a Release build can promise.
#pragma once

#include <chrono>

namespace vostrel::test {

using namespace std::chrono_literals;

#ifdef VOSTREL_SANITIZED
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif

// How late an answer may come after the moment it is due (its turn time, a
// stop, a ponder hit): the clock check between nodes, the unwinding of the
// search, the output, and a scheduler that runs other builds beside it.
constexpr std::chrono::milliseconds ANSWER_LATENESS = SANITIZED_BUILD ? 1500ms : 250ms;

// How many times longer a search takes in a sanitizer build to reach the same
// depth: a test that expects a depth within some time gives it this factor.
constexpr int SEARCH_SLOWDOWN = SANITIZED_BUILD ? 10 : 1;

// How long the engine may take to end after END or the end of its input. The
// sanitizers add their own work at exit (leak check, reports).
constexpr std::chrono::milliseconds EXIT_TIME = SANITIZED_BUILD ? 4000ms : 1000ms;

// How long a test waits for a reply before it calls the engine silent: start-up
// (table building) included. Only a hang should ever reach it.
constexpr std::chrono::milliseconds REPLY_PATIENCE = SANITIZED_BUILD ? 60000ms : 10000ms;

}  // namespace vostrel::test
