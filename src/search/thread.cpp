#include "search/thread.h"

#include <cassert>
#include <cstring>

#include "search/driver.h"
#include "search/host.h"
#include "search/root_moves.h"

namespace vostrel {

ThreadPool threadPool;

SearchThread::SearchThread(int index) : index(index), statistics(std::make_unique<SearchStatistics>()) {
    resetStack();
}

void SearchThread::resetStack() {
    std::memset(static_cast<void*>(stack), 0, sizeof(stack));
    for (int i = 0; i < MAX_SEARCH_PLY + STACK_SPARE; ++i) stack[STACK_SENTINELS + i].ply = i + 1;
}

void SearchThread::launch() {
    std::unique_lock lock(mutex);
    searching = true;  // until the new thread reports itself idle
    osThread = std::thread(&SearchThread::idleLoop, this);
    idleSignal.wait(lock, [&] { return !searching; });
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

void SearchThread::idleLoop() {
    for (;;) {
        std::unique_lock lock(mutex);
        searching = false;
        idleSignal.notify_all();
        idleSignal.wait(lock, [&] { return searching || exitRequested; });
        if (exitRequested) return;
        lock.unlock();
        thinkMain(*this);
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

void ThreadPool::resizePool(int count) {
    // Callers never resize during a search; should one run, it is ended first.
    if (!threads.empty()) {
        requestStop();
        awaitSearchEnd();
    }
    while (!threads.empty()) {
        threads.back()->shutdown();
        threads.pop_back();
    }
    if (count != 0) {
        auto main = std::make_unique<SearchThread>(0);
        main->host = nullptr;
        main->launch();
        threads.push_back(std::move(main));
    }
}

void ThreadPool::awaitSearchEnd() {
    if (!threads.empty()) mainThread().awaitSearchEnd();
}

uint64_t ThreadPool::nodesSearched() const {
    uint64_t nodes = 0;
    for (const auto& t : threads)
        if (t->position) nodes += t->position->nodes;
    return nodes;
}

void ThreadPool::beginSearch(const Position& position, const SearchLimits& limits, SearchHost* host,
                             bool ponder) {
    assert(!threads.empty());
    SearchThread& main = mainThread();
    main.awaitSearchEnd();
    main.clockCountdown = CLOCK_CHECK_INTERVAL;
    main.host = host;
    main.ponder.exchange(ponder);
    main.stopAfterPonder.exchange(false);
    stop.exchange(false);
    main.limits = limits;

    for (auto& t : threads) {
        if (!t->position || t->position->xSize != position.xSize ||
            t->position->ySize != position.ySize) {
            t->position = std::make_unique<Position>();
            t->position->create(position.xSize, position.ySize);
        }
        t->position->copyFrom(position);
        t->position->nodes = 0;  // the replayed game is not part of the search
    }

    std::vector<RootCandidate> candidates = buildRootCandidates(*main.position, main.limits, host);
    for (auto& t : threads) {
        t->maxPlyReached = 0;
        t->iterationDepth = 0;
        t->finishedDepth = 0;
        t->rootCandidates = candidates;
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
