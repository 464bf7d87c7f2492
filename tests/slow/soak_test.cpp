// A soak of the threaded engine: many short searches with random thread counts,
// table sizes, board sizes, stops, ponder hits and misses, and END during a
// search. Every answer must come and be legal, and every engine must end with
// status 0. VOSTREL_SOAK_SEARCHES sets the number of answers (default 600),
// VOSTREL_SOAK_SEED the seed (default: the clock; printed for a rerun).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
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

uint64_t environmentNumber(const char* name, uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

bool containsError(const Lines& lines) {
    for (const std::string& line : lines)
        if (line.starts_with("ERROR")) return true;
    return false;
}

class Soak {
public:
    explicit Soak(uint64_t seed) : rng_(seed) {}

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    // A random legal square for the player to move.
    std::optional<MovePoint> randomSquare(const Referee& referee, int side) {
        std::vector<MovePoint> legal;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                if (referee.fault({x, y}).empty()) legal.push_back({x, y});
        if (legal.empty()) return std::nullopt;
        return legal[size_t(pick(0, int(legal.size()) - 1))];
    }

    // One game; returns the answers it took. `engine` is replaced when the
    // game ends it with END during a search.
    int playGame(std::unique_ptr<EngineProcess>& engine) {
        const int sizes[] = {7, 10, 15, 15, 20};
        const int side = sizes[pick(0, 4)];
        const int threads = pick(1, std::stoi(MOST_THREADS));
        const int turnMs = pick(5, 60);
        const bool pondering = chance(50);
        Lines setup = {"INFO THREAD_NUM " + std::to_string(threads), "INFO PONDERING " + std::to_string(pondering),
                       "INFO TIMEOUT_TURN " + std::to_string(turnMs)};
        if (chance(20)) setup.push_back("INFO HASH_SIZE " + std::to_string(1024 << pick(0, 4)));
        setup.push_back("START " + std::to_string(side));
        const Lines reply = engine->exchange(setup, REPLY_PATIENCE);
        EXPECT_FALSE(containsError(reply)) << reply.back();
        if (reply.empty() || reply.back() != "OK") {
            ADD_FAILURE() << "no OK after " << setup.back();
            return -1;
        }
        Referee referee{uint32_t(side), uint32_t(side)};
        int answers = 0;
        bool engineToMove = chance(30);
        std::optional<MovePoint> expected;
        for (;;) {
            std::string command = "BEGIN";
            if (!engineToMove || referee.moves() > 0) {
                std::optional<MovePoint> m;
                // A ponder hit when the engine said what it expects.
                if (expected && referee.fault(*expected).empty() && chance(60)) m = expected;
                if (!m) m = randomSquare(referee, side);
                if (!m || referee.play(*m) != Outcome::GOES_ON) return answers;
                command = "TURN " + moveText(*m);
            }
            engineToMove = false;
            engine->send(command);
            if (chance(3)) {
                // END while the engine searches (or ponders): a clean exit.
                std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, turnMs)));
                engine->send("END");
                EXPECT_EQ(engine->finish(EXIT_TIME + REPLY_PATIENCE), 0) << "END during a search";
                engine = std::make_unique<EngineProcess>();
                return answers;
            }
            if (chance(30)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, turnMs)));
                engine->send("YXSTOP");
            }
            const Answer answer = readAnswer(*engine, REPLY_PATIENCE);
            if (!answer.move) {
                ADD_FAILURE() << "no answer to " << command << " (" << threads << " threads, board " << side << ")";
                return -1;
            }
            const std::string fault = referee.fault(*answer.move);
            if (!fault.empty()) {
                ADD_FAILURE() << "illegal answer " << fault << " to " << command;
                return -1;
            }
            ++answers;
            expected = expectedReplyOf(answer.before);
            if (referee.play(*answer.move) != Outcome::GOES_ON) return answers;
        }
    }

private:
    std::mt19937_64 rng_;
};

}  // namespace

TEST(Soak, ThousandsOfSearchesWithStopsPondersResizesAndEnds) {
    const uint64_t searches = environmentNumber("VOSTREL_SOAK_SEARCHES", 600);
    const uint64_t seed = environmentNumber(
        "VOSTREL_SOAK_SEED", uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::printf("soak: %llu answers, VOSTREL_SOAK_SEED=%llu\n", static_cast<unsigned long long>(searches),
                static_cast<unsigned long long>(seed));
    Soak soak(seed);
    auto engine = std::make_unique<EngineProcess>();
    uint64_t answers = 0;
    while (answers < searches) {
        const int taken = soak.playGame(engine);
        ASSERT_GE(taken, 0) << "after " << answers << " answers, VOSTREL_SOAK_SEED=" << seed;
        answers += uint64_t(taken);
    }
    EXPECT_EQ(engine->finish(EXIT_TIME + REPLY_PATIENCE), 0);
}
