// Ends a search at its time limit from a thread of its own. The search reads
// the clock only every so many nodes; when its nodes stall (fresh memory pages,
// a busy machine) that read comes too late, this one does not.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vostrel {

class DeadlineWatch {
public:
    DeadlineWatch() = default;
    DeadlineWatch(const DeadlineWatch&) = delete;
    DeadlineWatch& operator=(const DeadlineWatch&) = delete;
    ~DeadlineWatch();

    // Starts the watching thread unless it runs. Done before the first timed
    // search: making a thread maps its stack, which waits for any other
    // mapping work of the process (a table being faulted in) and would come
    // out of that search's time.
    void start();
    // From now until disarm: once the monotonic clock reaches `deadline` (ms)
    // and `ponder` is down, raise `stop`. Replaces an earlier arming.
    void arm(int64_t deadline, const std::atomic<bool>& ponder, std::atomic<bool>& stop);
    // After it returns, the watch raises no flag for the last arming.
    void disarm();

private:
    void run();

    std::mutex mutex;
    std::condition_variable signal;
    // Guarded by mutex.
    uint64_t generation = 0;  // changes with every arm and disarm
    bool armed = false;
    bool exitRequested = false;
    int64_t deadline = 0;
    const std::atomic<bool>* ponder = nullptr;
    std::atomic<bool>* stop = nullptr;
    std::thread thread;  // started on the first arming
};

}  // namespace vostrel
