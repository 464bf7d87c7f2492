// INFO seen from outside: the real binary over pipes.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "support/engine_process.h"
#include "support/protocol_session.h"
#include "support/timing.h"

using namespace vostrel::test;

namespace {

using Clock = std::chrono::steady_clock;

struct TimedAnswer {
    Answer answer;
    Milliseconds after{};  // from the request to the answer line
};

TimedAnswer requestMove(EngineProcess& engine, const std::string& command) {
    const Clock::time_point sent = Clock::now();
    engine.send(command);
    TimedAnswer timed{readAnswer(engine), {}};
    timed.after = std::chrono::duration_cast<Milliseconds>(Clock::now() - sent);
    return timed;
}

// The search time ("tm") of the information line before an answer.
int searchTime(const Answer& answer) {
    std::istringstream info(lineStartingWith(answer.before, "MESSAGE depth "));
    for (std::string word; info >> word;)
        if (word == "tm" && info >> word) return std::stoi(word);
    return -1;
}

bool hasErrorLine(const Lines& lines) {
    for (const std::string& line : lines)
        if (line.starts_with("ERROR")) return true;
    return false;
}

}  // namespace

TEST(InfoEngine, RepliesAndSilentKeys) {
    struct Case {
        Lines send;
        Lines expect;
    } cases[] = {
        {{"INFO HASH_SIZE 100"}, {"MESSAGE INFO HASH_SIZE 262144"}},
        {{"info hash_size 1024"}, {"MESSAGE INFO HASH_SIZE 1048576"}},
        {{"INFO HASH_SIZE 4294967552"}, {"MESSAGE INFO HASH_SIZE 262144"}},  // low 32 bits: 256
        {{"INFO HASH_SIZE", "INFO HASH_SIZE x", "INFO HASH_SIZEX 5"}, {}},
        {{"INFO TIMEOUT_TURN5000", "INFO TIMEOUT_MATCH 180000", "INFO TIME_LEFT 180000", "INFO TIME_INCREMENT 0",
          "INFO GAME_TYPE 1", "INFO RULE 4", "INFO FOLDER C:\\Temp\\Work", "INFO MATCH_MODE 1", "INFO MAX_DEPTH 9",
          "INFO MAX_NODE 100000", "INFO PONDERING 0", "INFO SHOW_DETAIL 1", "INFO USEDATABASE 1",
          "INFO PARAMS 11111 1 1111 1111 1 11 1 111111 ", "INFO PARAMS ABC", "INFO CAUTION_FACTOR 7",
          "INFO THREAD_NUM 8", "INFO MAX_MEMORY 0", "INFO MAX_MEMORY 367001600", "INFO NOSUCHKEY 1", "INFO"},
         {}},
        // Absurd memory requests are cut to the machine's memory: memory_engine_test.
        {{"INFO TIMEOUT_TURN 99999999999999999999999", "INFO MAX_NODE -99999999999999999999"}, {}},
        // Gomocup's rule bits: any value with Renju's 4, freestyle's 0 and standard's 1 are played.
        {{"INFO RULE 4", "INFO RULE 5", "INFO RULE 12", "INFO RULE 0", "INFO RULE 1"}, {}},
        {{"info rule 2"}, {"ERROR rule 2 is not played: INFO RULE 0 (freestyle), 1 (standard) or 4 (Renju)"}},
        {{"INFO RULE 8"}, {"ERROR rule 8 is not played: INFO RULE 0 (freestyle), 1 (standard) or 4 (Renju)"}},
        {{"INFO RULE 3"}, {"ERROR rule 3 is not played: INFO RULE 0 (freestyle), 1 (standard) or 4 (Renju)"}},
        {{"INFO THREAD_NUM 8", "YXSHOWINFO"}, {"MESSAGE INFO MAX_THREAD_NUM " + MOST_THREADS, "MESSAGE INFO MAX_HASH_SIZE 26"}},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        EXPECT_EQ(engine.exchange(c.send), c.expect) << c.send.front();
        EXPECT_EQ(engine.finish(), 0) << c.send.front();
    }
}

TEST(InfoEngine, WithoutTimeLeftTheTurnTimeBoundsTheSearch) {
    constexpr Milliseconds TURN = 300ms;
    EngineProcess engine;
    EXPECT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN " + std::to_string(TURN.count())}), Lines{"OK"});
    for (const char* turn : {"TURN 7,7", "TURN 9,5"}) {
        const TimedAnswer timed = requestMove(engine, turn);
        ASSERT_TRUE(timed.answer.move) << turn;
        // The depth limit of 28 alone takes far longer.
        EXPECT_LE(timed.after, TURN + ANSWER_LATENESS) << turn;
        EXPECT_LE(searchTime(timed.answer), (TURN + ANSWER_LATENESS).count()) << turn;
    }
    EXPECT_EQ(engine.finish(), 0);
}

TEST(InfoEngine, RebuildingKeysEndThePonderSearchAndTakeItsStoneBack) {
    // Long enough for the first answer to come with an expected reply to ponder on.
    constexpr Milliseconds TURN = 200ms * SEARCH_SLOWDOWN;
    // Longer than a fresh search of one turn can take, so that the two cases
    // below stay apart however slow the build.
    constexpr Milliseconds PONDER_TIME = TURN + ANSWER_LATENESS + 250ms;
    // Without the key, the reply the engine ponders on is a hit: the search goes
    // on and its time counts from the start of the pondering. With one of the
    // keys, the ponder search is over and the same reply starts a fresh search.
    struct Case {
        const char* key;
        bool ends;
    } cases[] = {
        {"", false},
        {"INFO TIMEOUT_MATCH 100000", false},  // only the next search reads it
        {"INFO HASH_SIZE 1024", true},
        {"INFO THREAD_NUM 1", true},
        {"INFO MAX_MEMORY 367001600", true},
        {"INFO CAUTION_FACTOR 3", true},
    };
    for (const auto& [key, ends] : cases) {
        EngineProcess engine;
        EXPECT_EQ(engine.exchange({"INFO PONDERING 1", "START 15", "INFO TIMEOUT_TURN " + std::to_string(TURN.count())}),
                  Lines{"OK"})
            << key;
        const Answer first = requestMove(engine, "TURN 7,7").answer;
        ASSERT_TRUE(first.move) << key;
        const std::optional<MovePoint> reply = expectedReplyOf(first.before);
        ASSERT_TRUE(reply) << key;
        std::this_thread::sleep_for(PONDER_TIME / 4);
        // Not exchange(): its closing line is a command that would end the pondering itself.
        if (*key) engine.send(key);
        if (std::string(key).starts_with("INFO HASH_SIZE")) {
            EXPECT_EQ(engine.readLine(), "MESSAGE INFO HASH_SIZE 1048576");
        }
        std::this_thread::sleep_for(PONDER_TIME);
        const Answer second = requestMove(engine, "TURN " + moveText(*reply)).answer;
        ASSERT_TRUE(second.move) << key;
        EXPECT_FALSE(hasErrorLine(second.before)) << key << ": the pondered stone is still on the board";
        if (ends) {
            EXPECT_LT(searchTime(second), int(PONDER_TIME.count())) << key;
        } else {
            EXPECT_GE(searchTime(second), int(PONDER_TIME.count())) << key;
        }
        EXPECT_EQ(engine.finish(), 0) << key;
    }
}
