// Threat-space proofs at the root of the main search, run by the main thread
// after each iteration with a budget that grows with the search: a forced
// win of the side to move ends the search at once; a forced win of the
// opponent after the best root move removes that move.
#pragma once

#include <cstdint>

namespace vostrel {

class SearchThread;

// Table size of the main thread's solver: 16 bytes an entry, counted in the
// engine's memory footprint while the root proofs are on.
constexpr int ROOT_SOLVER_TABLE_BITS = 19;

// What a purpose may spend however little the search has spent so far, so
// that the first iterations get a look too.
constexpr uint64_t ROOT_SOLVER_MIN_NODES = 256;
constexpr int64_t ROOT_SOLVER_MIN_MICROS = 1000;

enum class RootProof : uint8_t {
    NONE,  // nothing proven; the search goes on
    WIN,   // the winning line is the first root candidate: answer it
    LOSS,  // every root move is proven lost; the first candidate scores the loss
};

// Whether the search runs the solver: either purpose has a share.
bool rootProofsOn();

// What the main thread's solver holds in memory: nothing while the root
// proofs are off, since it is made only for a search that runs it.
uint64_t rootSolverMemoryBytes();

// The main thread, before a search: makes its solver when the root proofs are
// on and it has none yet. Proofs stay in its table from search to search.
void prepareRootSolver(SearchThread& main);

// Forgets the proofs of earlier searches (the thread must be idle).
void clearRootProofs(SearchThread& main);

// Runs the solver within the share of the main thread's nodes that the search
// parameters give it, and applies what it proves to the root candidates.
// The main thread only, after a finished iteration; single-line searches only.
RootProof solveAtRoot(SearchThread& main);

}  // namespace vostrel
