/*
 * Runs a background thread that raises a search's stop flag once a deadline has passed and
 * pondering is off. arm and disarm change the shared state under the mutex, advance generation,
 * then notify the thread. run waits until the watch is armed, then sleeps until the deadline or
 * until generation changes. While pondering it polls, and otherwise it raises stop and disarms
 * itself. The destructor requests exit and joins the thread.
 */
#include "search/deadline_watch.h"

#include <chrono>

#include "search/timeman.h"

namespace vostrel {

namespace {

// How often a watch whose time is up looks again while the search ponders.
constexpr auto PONDER_POLL = std::chrono::milliseconds(1);

std::chrono::steady_clock::time_point timePointOf(int64_t ms) {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms));
}

}  // namespace

DeadlineWatch::~DeadlineWatch() {
    {
        std::lock_guard lock(mutex);
        // The flag is set under the lock, so the wait predicate in run cannot miss it before the
        // notify.
        exitRequested = true;
    }
    signal.notify_all();
    if (thread.joinable()) thread.join();
}

void DeadlineWatch::start() {
    std::lock_guard lock(mutex);
    if (!thread.joinable()) thread = std::thread(&DeadlineWatch::run, this);
}

void DeadlineWatch::arm(int64_t deadlineMs, const std::atomic<bool>& ponderFlag, std::atomic<bool>& stopFlag) {
    {
        std::lock_guard lock(mutex);
        // Advancing generation wakes a run that is waiting on the previous arming, so it reads the
        // new deadline and flags.
        ++generation;
        armed = true;
        deadline = deadlineMs;
        ponder = &ponderFlag;
        stop = &stopFlag;
        if (!thread.joinable()) thread = std::thread(&DeadlineWatch::run, this);
    }
    signal.notify_all();
}

void DeadlineWatch::disarm() {
    {
        std::lock_guard lock(mutex);
        ++generation;
        armed = false;
    }
    signal.notify_all();
}

void DeadlineWatch::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        signal.wait(lock, [&] { return exitRequested || armed; });
        if (exitRequested) return;
        const uint64_t watched = generation;
        // Any arm or disarm made after this point changes generation and ends the wait early.
        const auto changed = [&] { return exitRequested || generation != watched; };
        if (nowMs() < deadline) {
            signal.wait_until(lock, timePointOf(deadline), changed);
            // Looping back checks everything again: either the deadline has now passed, or the
            // watch was re-armed or disarmed.
            continue;
        }
        if (ponder->load()) {
            signal.wait_for(lock, PONDER_POLL, changed);
            continue;
        }
        // Raised under the lock: a disarm that has returned is never followed
        // by a stop meant for its search.
        stop->exchange(true);
        // The watch disarms itself after firing, so run goes back to waiting until the next arm.
        armed = false;
    }
}

}  // namespace vostrel
