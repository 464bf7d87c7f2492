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

// Time management replaces this with the real clock and node-limit check;
// until then searches run until their depth is done or the stop flag is raised.
void pollClock(SearchThread&) {}

}  // namespace vostrel
