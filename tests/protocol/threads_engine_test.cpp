// The real engine with several search threads: legal answers, prompt stops,
// and more threads than the machine has cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_session.h"
#include "support/referee.h"
#include "support/timing.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

using Clock = std::chrono::steady_clock;

int64_t msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// The ids of the engine's threads, from /proc.
std::set<std::string> threadIdsOf(const EngineProcess& engine) {
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(engine.pid()) + "/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// A game the engine plays against stones put one by one from a corner, two
// columns and three rows apart so that they never line up: a new game starts
// whenever the engine has made five.
class CornerGame {
public:
    explicit CornerGame(EngineProcess& engine) : engine_(engine) {}

    // Starts a game when none runs and sends the next stone as a TURN.
    void sendTurn() {
        if (!referee_) {
            ASSERT_EQ(engine_.exchange({"START 15"}), Lines{"OK"});
            referee_ = std::make_unique<Referee>(15, 15);
            stones_ = 0;
        }
        // The next square of the pattern the engine has not taken.
        MovePoint m;
        do {
            ASSERT_LT(stones_, 40) << "the corner pattern is full";
            m = {2 * (stones_ % 8), 14 - 3 * (stones_ / 8)};
            ++stones_;
        } while (!referee_->fault(m).empty());
        ASSERT_EQ(referee_->play(m), Outcome::GOES_ON);
        engine_.send("TURN " + moveText(m));
    }

    // Checks the engine's answer and plays it.
    void takeAnswer(const Answer& answer) {
        ASSERT_TRUE(answer.move);
        ASSERT_EQ(referee_->fault(*answer.move), "");
        if (referee_->play(*answer.move) != Outcome::GOES_ON) referee_.reset();
    }

private:
    EngineProcess& engine_;
    std::unique_ptr<Referee> referee_;
    int stones_ = 0;
};

}  // namespace

TEST(ThreadsEngine, YxStopEndsAFourThreadSearchAndItAnswersWithinFiftyMs) {
    EngineProcess engine({.args = {"threads", "4"}});
    // No time limit: only the stop ends each search.
    ASSERT_EQ(engine.exchange({"INFO TIMEOUT_TURN 100000000"}), Lines{});
    CornerGame game(engine);
    std::vector<int64_t> latencies;
    for (int round = 0; round < 15; ++round) {
        ASSERT_NO_FATAL_FAILURE(game.sendTurn());
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 11 * (round % 4)));
        const auto stopped = Clock::now();
        engine.send("YXSTOP");
        const Answer answer = readAnswer(engine);
        latencies.push_back(msSince(stopped));
        ASSERT_NO_FATAL_FAILURE(game.takeAnswer(answer)) << round;
    }
    EXPECT_EQ(engine.finish(), 0);
    std::sort(latencies.begin(), latencies.end());
    EXPECT_LE(latencies.back(), ANSWER_LATENESS.count());
    // Half of the stops answer within 50 ms even on a busy machine.
    if (!SANITIZED_BUILD) {
        EXPECT_LE(latencies[latencies.size() / 2], 50);
    }
}

TEST(ThreadsEngine, MostThreadsStillAnswerLegallyWithinTheTurnTime) {
    // Four threads per hardware thread: more than the machine runs at once.
    constexpr int TURN_MS = 300;
    EngineProcess engine({.args = {"threads", MOST_THREADS}});
    ASSERT_EQ(engine.exchange({"INFO TIMEOUT_TURN " + std::to_string(TURN_MS)}), Lines{});
    CornerGame game(engine);
    for (int round = 0; round < 8; ++round) {
        ASSERT_NO_FATAL_FAILURE(game.sendTurn());
        const auto sent = Clock::now();
        const Answer answer = readAnswer(engine);
        // A sanitizer build with eight threads on two cores is too slow to promise it.
        if (!SANITIZED_BUILD) {
            EXPECT_LE(msSince(sent), TURN_MS + ANSWER_LATENESS.count()) << round;
        }
        ASSERT_NO_FATAL_FAILURE(game.takeAnswer(answer)) << round;
    }
    EXPECT_EQ(engine.exchange({"YXSHOWINFO"}).front(), "MESSAGE INFO MAX_THREAD_NUM " + MOST_THREADS);
    EXPECT_EQ(engine.finish(), 0);
}

TEST(ThreadsEngine, ThreadNumBetweenGamesAndEndDuringASearch) {
    EngineProcess engine;
    for (const char* threads : {"3", "1", "2"}) {
        ASSERT_EQ(engine.exchange({std::string("INFO THREAD_NUM ") + threads, "INFO TIMEOUT_TURN 150", "START 15"}),
                  Lines{"OK"})
            << threads;
        engine.send("BEGIN");
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << threads;
        EXPECT_EQ(Referee(15, 15).fault(*answer.move), "") << threads;
    }
    // END while two threads search: the engine still ends cleanly.
    ASSERT_EQ(engine.exchange({"INFO TIMEOUT_TURN 100000000", "START 15"}), Lines{"OK"});
    engine.send("BEGIN");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto ended = Clock::now();
    engine.send("END");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_LE(msSince(ended), EXIT_TIME.count());
}

// The new threads make their memory ready on their own (megabytes each), so
// INFO THREAD_NUM holds no command up; a count the engine has already (99999
// is brought into range first) keeps its threads.
TEST(ThreadsEngine, ThreadNumHoldsNothingUpAndKeepsTheCountItHas) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    const auto sent = Clock::now();
    engine.send("INFO THREAD_NUM 99999");
    engine.send("ABOUT");
    ASSERT_TRUE(engine.readLine());
    EXPECT_LE(msSince(sent), ANSWER_LATENESS.count());

    const std::set<std::string> threads = threadIdsOf(engine);
    EXPECT_EQ(engine.exchange({"INFO THREAD_NUM 99999", "INFO THREAD_NUM " + MOST_THREADS}), Lines{});
    EXPECT_EQ(threadIdsOf(engine), threads);

    ASSERT_EQ(engine.exchange({"INFO TIMEOUT_TURN 150"}), Lines{});
    engine.send("BEGIN");
    const Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    EXPECT_EQ(Referee(15, 15).fault(*answer.move), "");
    EXPECT_EQ(engine.finish(), 0);
}
