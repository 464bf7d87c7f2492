// The search threads, their state, and the pool that owns them and starts searches.
// Every thread searches the same root with its own position, stack, statistics
// and root candidates; they share only the transposition table and the stop flag.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/geometry.h"
#include "board/position.h"
#include "eval/network_accumulator.h"
#include "movegen/move_statistics.h"
#include "search/deadline_watch.h"
#include "search/limits.h"
#include "search/score.h"
#include "search/search_stack.h"
#include "search/timeman.h"
#include "solver/threat_solver.h"

namespace vostrel {

class SearchHost;

// What the main thread's solver has spent in one search for one purpose.
struct RootProofEffort {
    uint64_t nodes = 0;
    int64_t micros = 0;
};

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
    std::unique_ptr<NetworkAccumulator> network;  // follows `position` for the network evaluation
    SearchStackEntry stack[SEARCH_STACK_SIZE];

    // The root position of the search, owned by this thread (copied by beginSearch).
    std::unique_ptr<Position> position;
    int iterationDepth = 0;
    int finishedDepth = 0;
    SearchLimits limits;

    // The position's node count, as other threads may read it while this one
    // searches: refreshed at every main-search node.
    alignas(64) std::atomic<uint64_t> publishedNodes{0};
    void publishNodes() { publishedNodes.store(position->nodes, std::memory_order_relaxed); }

    // Main thread only.
    TimeControl timeControl;
    std::atomic<bool> ponder{false};           // cleared by the protocol thread on a ponder hit
    std::atomic<bool> stopAfterPonder{false};  // time is up, but the search ponders on
    bool rootFailedLow = false;
    int previousScore = SCORE_INFINITE;        // score of the last chosen move
    double lastTimeFactor = 1.0;
    int bestMoveStableSince = 0;
    SearchHost* host = nullptr;                // the Game behind the search, none for the benchmark
    // The threat solver of the root proofs (search/root_solver.*), made on
    // this thread before its first search with the proofs on; none otherwise.
    std::unique_ptr<ThreatSolver> solver;
    RootProofEffort rootWinEffort;     // spent on the side to move's win in this search
    RootProofEffort rootRefuteEffort;  // ... on refuting the best move

    // A helper's copy of the main thread's root: position, limits and root
    // candidates, made on the helper's own OS thread (in parallel with the
    // other helpers, and in memory local to it).
    void copyRootFrom(const SearchThread& main);

    // Starts the OS thread and returns at once; the thread allocates its
    // statistics (and a helper its position), then reports itself idle.
    void launch();
    // Ends the idle loop and joins the OS thread (the thread must be idle).
    void shutdown();
    // Runs one search on the OS thread.
    void wake();
    // Blocks until the OS thread is (back) in its idle loop.
    void awaitSearchEnd();
    // The same for at most `time`; true when the thread is idle.
    bool awaitSearchEndFor(std::chrono::milliseconds time);

private:
    void idleLoop();

    std::mutex mutex;
    std::condition_variable idleSignal;
    bool exitRequested = false;  // guarded by mutex
    bool searching = false;      // guarded by mutex
    std::thread osThread;
};

// Owns the search threads (the main one first, then the helpers) and the state they share.
class ThreadPool {
public:
    ThreadPool() = default;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    ~ThreadPool();

    bool stopRequested() const { return stop.load(std::memory_order_relaxed); }
    void requestStop() { stop.exchange(true); }
    void clearStop() { stop.exchange(false); }

    // The most threads a pool holds: four per hardware thread (more than the
    // machine runs at once still works, only slower per thread).
    static int maxThreadCount();
    // Rebuilds the threads: `count` of them within 1 .. maxThreadCount(), 0 none;
    // the count they already have keeps them. Ends a running search first.
    // Returns without waiting for the new threads' memory (megabytes each).
    void resizePool(int count);
    // Waits for the previous search, copies the position and the limits into the
    // threads, prepares the root moves and wakes the main thread; returns at once.
    // `host` is the Game behind the search (null: no output, no database).
    void beginSearch(const Position& position, const SearchLimits& limits, SearchHost* host,
                     bool ponder);
    // Blocks until no search runs and every thread is ready for the next one.
    void awaitSearchEnd();
    // The same for at most `time`; true when no search runs.
    bool awaitSearchEndFor(std::chrono::milliseconds time);

    size_t count() const { return threads.size(); }
    SearchThread& mainThread() { return *threads.front(); }
    // Nodes searched by all threads in the current (or last) search; read by
    // the main thread while it searches, or by anyone once the search ended.
    uint64_t nodesSearched() const;

    // Main thread: wakes the helpers and returns once each has copied the
    // main thread's root (which it may change from then on).
    void startHelpers();
    // Main thread: blocks until every helper is idle again (raise `stop` first).
    void awaitHelpers();
    // Main thread, helpers idle: the thread whose move is played. The main
    // thread's, unless a helper finished a deeper iteration with a better score.
    SearchThread& answerThread();

    // Raised to end a search; every search node reads it.
    std::atomic<bool> stop{false};
    // Raises `stop` at the main thread's time limit, whatever the nodes cost.
    DeadlineWatch deadlineWatch;
    std::vector<std::unique_ptr<SearchThread>> threads;
    // Helpers still copying the root; startHelpers waits for 0.
    std::atomic<int> helpersCopying{0};
};

extern ThreadPool threadPool;

// Reads the clock and the node count and raises the stop flag when a limit is hit.
void checkClock(SearchThread& main);

// The main thread's clock check, run at every main-search node entry: only every
// few nodes (counted down) does it read the clock.
inline void pollClock(SearchThread& main) {
    if (--main.clockCountdown > 0) return;
    checkClock(main);
}

}  // namespace vostrel
