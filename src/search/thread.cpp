#include "search/thread.h"

#include <cstring>

namespace vostrel {

ThreadPool threadPool;

SearchThread::SearchThread(int index) : index(index), statistics(std::make_unique<SearchStatistics>()) {
    resetStack();
}

void SearchThread::resetStack() {
    std::memset(static_cast<void*>(stack), 0, sizeof(stack));
    for (int i = 0; i < MAX_SEARCH_PLY + STACK_SPARE; ++i) stack[STACK_SENTINELS + i].ply = i + 1;
}

RootCandidate* SearchThread::findRootCandidate(Move m, size_t from) {
    for (size_t i = from; i < rootCandidates.size(); ++i)
        if (!rootCandidates[i].pv.empty() && (rootCandidates[i].pv[0] & PLAIN_MOVE_MASK) == (m & PLAIN_MOVE_MASK))
            return &rootCandidates[i];
    return nullptr;
}

// Time management replaces this with the real clock and node-limit check;
// until then searches run until their depth is done or the stop flag is raised.
void pollClock(SearchThread&) {}

}  // namespace vostrel
