#include "search/thread.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "search/driver.h"
#include "search/host.h"
#include "search/root_solver.h"
#include "search/root_moves.h"

namespace vostrel {

ThreadPool threadPool;

SearchThread::SearchThread(int index) : index(index) { resetStack(); }

void SearchThread::resetStack() {
    std::memset(static_cast<void*>(stack), 0, sizeof(stack));
    for (int i = 0; i < MAX_SEARCH_PLY + STACK_SPARE; ++i) stack[STACK_SENTINELS + i].ply = i + 1;
}

void SearchThread::launch() {
    std::lock_guard lock(mutex);
    searching = true;  // until the new thread has its memory and reports itself idle
    osThread = std::thread(&SearchThread::idleLoop, this);
}

void SearchThread::shutdown() {
    {
        std::lock_guard lock(mutex);
        exitRequested = true;
    }
    idleSignal.notify_all();
    if (osThread.joinable()) osThread.join();
}

void SearchThread::wake() {
    {
        std::lock_guard lock(mutex);
        searching = true;
    }
    idleSignal.notify_all();
}

void SearchThread::awaitSearchEnd() {
    std::unique_lock lock(mutex);
    idleSignal.wait(lock, [&] { return !searching; });
}

bool SearchThread::awaitSearchEndFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex);
    return idleSignal.wait_for(lock, time, [&] { return !searching; });
}

void SearchThread::idleLoop() {
    // The statistics, the network state and a helper's position are allocated here, on the
    // thread's own OS thread, beside the other new threads and outside any
    // search: zeroing megabytes per thread would hold up the command loop, or
    // the first search.
    if (!statistics) statistics = std::make_unique<SearchStatistics>();
    if (!network) network = std::make_unique<NetworkAccumulator>();
    if (!isMain()) position = std::make_unique<Position>();
    for (;;) {
        std::unique_lock lock(mutex);
        searching = false;
        idleSignal.notify_all();
        idleSignal.wait(lock, [&] { return searching || exitRequested; });
        if (exitRequested) return;
        lock.unlock();
        if (isMain()) {
            // Made for the first search that runs it: an engine without root
            // proofs never holds the solver's table.
            prepareRootSolver(*this);
            thinkMain(*this);
        } else {
            copyRootFrom(threadPool.mainThread());
            if (threadPool.helpersCopying.fetch_sub(1, std::memory_order_acq_rel) == 1)
                threadPool.helpersCopying.notify_all();
            thinkHelper(*this);
        }
    }
}

void checkClock(SearchThread& main) {
    main.clockCountdown = clockCheckInterval(main.limits);
    if (main.ponder.load(std::memory_order_relaxed)) return;
    const int64_t elapsed = nowMs() - main.limits.startTime;
    if (clockCheckStops(main.limits, main.timeControl, elapsed, threadPool.nodesSearched(),
                        main.stopAfterPonder.load(std::memory_order_relaxed)))
        threadPool.requestStop();
}

ThreadPool::~ThreadPool() { resizePool(0); }

int ThreadPool::maxThreadCount() {
    return 4 * int(std::max(1u, std::thread::hardware_concurrency()));
}

void ThreadPool::resizePool(int count) {
    if (count != 0) count = std::clamp(count, 1, maxThreadCount());
    // Callers never resize during a search; should one run, it is ended first.
    if (!threads.empty()) {
        requestStop();
        awaitSearchEnd();
    }
    if (count != 0) deadlineWatch.start();
    if (size_t(count) == threads.size()) return;
    while (!threads.empty()) {
        threads.back()->shutdown();
        threads.pop_back();
    }
    // Each new thread makes its memory ready on its own; the next wait for
    // the pool (a search start among them) waits for that.
    for (int i = 0; i < count; ++i) {
        auto thread = std::make_unique<SearchThread>(i);
        thread->launch();
        threads.push_back(std::move(thread));
    }
}

void SearchThread::copyRootFrom(const SearchThread& main) {
    const Position& root = *main.position;
    if (position->xSize != root.xSize || position->ySize != root.ySize) {
        // A board of another size is made afresh; the one from start-up is still blank.
        if (position->xSize != 0) position = std::make_unique<Position>();
        position->create(root.xSize, root.ySize);
    }
    position->copyFrom(root);
    position->nodes = 0;
    limits = main.limits;
    rootCandidates = main.rootCandidates;
}

void ThreadPool::startHelpers() {
    if (threads.size() < 2) return;
    helpersCopying.store(int(threads.size()) - 1, std::memory_order_relaxed);
    for (size_t i = 1; i < threads.size(); ++i) threads[i]->wake();
    for (int left; (left = helpersCopying.load(std::memory_order_acquire)) != 0;) helpersCopying.wait(left);
}

void ThreadPool::awaitHelpers() {
    for (size_t i = 1; i < threads.size(); ++i) threads[i]->awaitSearchEnd();
}

SearchThread& ThreadPool::answerThread() {
    SearchThread* best = &mainThread();
    if (best->rootCandidates.empty()) return *best;
    for (size_t i = 1; i < threads.size(); ++i) {
        SearchThread& t = *threads[i];
        // A move the main thread's solver has refuted is no longer among its candidates.
        if (t.finishedDepth > best->finishedDepth && t.rootCandidates[0].score > best->rootCandidates[0].score &&
            mainThread().findRootCandidate(t.rootCandidates[0].pv[0], 0))
            best = &t;
    }
    return *best;
}

void ThreadPool::awaitSearchEnd() {
    // The helpers are idle whenever the main thread is, except for new ones
    // still making their memory ready.
    for (const std::unique_ptr<SearchThread>& thread : threads) thread->awaitSearchEnd();
}

bool ThreadPool::awaitSearchEndFor(std::chrono::milliseconds time) {
    return threads.empty() || mainThread().awaitSearchEndFor(time);
}

uint64_t ThreadPool::nodesSearched() const {
    if (threads.empty() || !threads.front()->position) return 0;
    // The main thread's own count is exact; the helpers' are as last published.
    uint64_t nodes = threads.front()->position->nodes;
    for (size_t i = 1; i < threads.size(); ++i) nodes += threads[i]->publishedNodes.load(std::memory_order_relaxed);
    return nodes;
}

void ThreadPool::beginSearch(const Position& position, const SearchLimits& limits, SearchHost* host,
                             bool ponder) {
    assert(!threads.empty());
    SearchThread& main = mainThread();
    awaitSearchEnd();
    main.clockCountdown = CLOCK_CHECK_INTERVAL;
    main.host = host;
    main.ponder.exchange(ponder);
    main.stopAfterPonder.exchange(false);
    stop.exchange(false);

    // The main thread's copy; each helper copies it as the search starts.
    if (!main.position || main.position->xSize != position.xSize || main.position->ySize != position.ySize) {
        main.position = std::make_unique<Position>();
        main.position->create(position.xSize, position.ySize);
    }
    main.position->copyFrom(position);
    main.position->nodes = 0;  // the replayed game is not part of the search
    main.limits = limits;
    main.rootCandidates = buildRootCandidates(*main.position, main.limits, host);
    for (auto& t : threads) {
        t->maxPlyReached = 0;
        t->iterationDepth = 0;
        t->finishedDepth = 0;
        t->publishedNodes.store(0, std::memory_order_relaxed);
    }
    // Before the wake-up: a command read right after this call must already see
    // the search as running.
    if (host) host->setSearching(true);
    main.wake();
}

RootCandidate* SearchThread::findRootCandidate(Move m, size_t from) {
    for (size_t i = from; i < rootCandidates.size(); ++i)
        if (!rootCandidates[i].pv.empty() && (rootCandidates[i].pv[0] & PLAIN_MOVE_MASK) == (m & PLAIN_MOVE_MASK))
            return &rootCandidates[i];
    return nullptr;
}

}  // namespace vostrel
