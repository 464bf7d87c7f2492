#include "search/deadline_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "search/timeman.h"

using namespace vostrel;
using namespace std::chrono_literals;

namespace {

// Generous: the machine may be busy or the build a sanitizer one.
constexpr int64_t LATE_MS = 1000;

// Waits until `flag` rises or `timeoutMs` passes; the ms it took, or -1.
int64_t msUntilRaised(const std::atomic<bool>& flag, int64_t timeoutMs) {
    const int64_t start = nowMs();
    while (!flag.load()) {
        if (nowMs() - start > timeoutMs) return -1;
        std::this_thread::sleep_for(1ms);
    }
    return nowMs() - start;
}

}  // namespace

// No node is searched here at all: the watch alone must end the "search".
// The watching thread is started beforehand (as the pool does) or by the arming.
TEST(DeadlineWatch, RaisesTheStopAtTheDeadlineWithoutAnyNodes) {
    for (const bool startedBefore : {true, false}) {
        DeadlineWatch watch;
        if (startedBefore) {
            watch.start();
            watch.start();  // a second start keeps the one thread
        }
        std::atomic<bool> ponder{false}, stop{false};
        const int64_t start = nowMs();
        watch.arm(start + 50, ponder, stop);
        const int64_t waited = msUntilRaised(stop, 50 + LATE_MS);
        ASSERT_GE(waited, 0) << "no stop within the deadline and its margin, started before: " << startedBefore;
        EXPECT_GE(nowMs() - start, 50) << "stopped before the deadline";
        watch.disarm();
    }
}

TEST(DeadlineWatch, WaitsWhileTheSearchPondersAndStopsAfterTheHit) {
    DeadlineWatch watch;
    std::atomic<bool> ponder{true}, stop{false};
    watch.arm(nowMs() + 10, ponder, stop);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(stop.load()) << "a ponder search goes on past its time";
    ponder = false;  // the ponder hit
    EXPECT_GE(msUntilRaised(stop, LATE_MS), 0);
    watch.disarm();
}

TEST(DeadlineWatch, DisarmedOrReplacedArmingsRaiseNothing) {
    DeadlineWatch watch;
    std::atomic<bool> ponder{false}, stop{false}, secondStop{false};
    watch.arm(nowMs() + 30, ponder, stop);
    watch.disarm();
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(stop.load());

    // A new search re-arms: only its own flag and deadline count.
    watch.arm(nowMs() + 30, ponder, stop);
    watch.arm(nowMs() + 60, ponder, secondStop);
    EXPECT_GE(msUntilRaised(secondStop, 60 + LATE_MS), 0);
    EXPECT_FALSE(stop.load());
    watch.disarm();
}
