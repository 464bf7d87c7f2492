// The search thread's state that the searches read and write, and the pool's stop flag.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/geometry.h"
#include "search/score.h"
#include "search/search_stack.h"

namespace vostrel {

// A root move with the outcome of its last search.
struct RootCandidate {
    int32_t score = -SCORE_INFINITE;          // -SCORE_INFINITE: failed low or not searched
    int32_t previousScore = -SCORE_INFINITE;  // score at the end of the previous iteration
    bool duplicate = false;                   // leads to a position an earlier root move reaches
    std::vector<Move> pv;                     // first element: the root move
};

// Entries after ply MAX_SEARCH_PLY: nodes and leaves write up to three plies ahead.
constexpr int STACK_SPARE = 4;
constexpr int SEARCH_STACK_SIZE = STACK_SENTINELS + MAX_SEARCH_PLY + STACK_SPARE;
// A principal variation below any node fits in this many moves plus the terminating 0.
constexpr int MAX_PV_LENGTH = MAX_SEARCH_PLY + STACK_SPARE;

class ThreadPool {
public:
    bool stopRequested() const { return stop.load(std::memory_order_relaxed); }
    void requestStop() { stop.exchange(true); }
    void clearStop() { stop.exchange(false); }

    // Raised to end a search; every search node reads it.
    std::atomic<bool> stop{false};
};

extern ThreadPool threadPool;

class SearchThread {
public:
    explicit SearchThread(int index = 0);
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    bool isMain() const { return index == 0; }
    SearchStackEntry* rootEntry() { return &stack[STACK_SENTINELS]; }
    // Sentinels and the first plies zeroed, every entry's ply set (the root has ply 1).
    void resetStack();
    // The candidate at index `from` or later whose root move is `m`, or null.
    RootCandidate* findRootCandidate(Move m, size_t from);

    int index;
    std::vector<RootCandidate> rootCandidates;
    size_t pvLine = 0;         // index of the principal variation being searched
    int maxPlyReached = 0;
    int32_t evalOffset = 0;    // subtracted from every static evaluation
    double bestMoveSwitches = 0;  // main thread: root best-move changes, decayed per iteration
    int32_t clockCountdown = 1024;  // main thread: nodes until the next clock reading
    std::unique_ptr<SearchStatistics> statistics;
    SearchStackEntry stack[SEARCH_STACK_SIZE];
};

// The main thread's clock check, run at every main-search node entry: every
// few nodes it reads the clock and raises the stop flag when a limit is hit.
void pollClock(SearchThread& main);

}  // namespace vostrel
