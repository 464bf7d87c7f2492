// Pondering through the real engine: the queued ponder line, hits and misses,
// commands that end a ponder search, and INFO beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "support/engine_process.h"
#include "support/protocol_session.h"
#include "support/timing.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

constexpr Milliseconds PONDER_TIME = 300ms;  // the ponder search runs this long before the TURN
constexpr Milliseconds HIT_TURN_TIME = 400ms;

// An empty square of a 15 x 15 board holding `stones`, far from the centre first.
MovePoint emptySquareBesides(const std::vector<MovePoint>& stones, MovePoint avoid) {
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            const MovePoint m{x, y};
            if (m == avoid) continue;
            bool taken = false;
            for (const MovePoint& s : stones) taken |= s == m;
            if (!taken) return m;
        }
    return {};
}

}  // namespace

TEST(Ponder, TheEnginePondersOnItsExpectedReplyAndHitsAndMissesKeepTheBoard) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN " + std::to_string(HIT_TURN_TIME.count()),
                               "INFO TIME_LEFT 1000000", "INFO PONDERING 1"}),
              Lines{"OK"});
    std::vector<MovePoint> stones = {{7, 7}};
    engine.send("TURN 7,7");
    Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    stones.push_back(*answer.move);
    const std::optional<MovePoint> expected = expectedReplyOf(answer.before);
    ASSERT_TRUE(expected) << lineStartingWith(answer.before, "MESSAGE depth ");

    // Hit: the ponder search goes on as the timed search of this move; its clock
    // started with the ponder search, so it answers well within the turn time.
    std::this_thread::sleep_for(PONDER_TIME);
    const auto hitSent = std::chrono::steady_clock::now();
    engine.send("TURN " + moveText(*expected));
    answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    // A sanitizer build can be slower to react than the turn time is long.
    if (!SANITIZED_BUILD) {
        EXPECT_LT(std::chrono::steady_clock::now() - hitSent, HIT_TURN_TIME);
    }
    stones.push_back(*expected);
    stones.push_back(*answer.move);
    const std::optional<MovePoint> expectedNext = expectedReplyOf(answer.before);
    ASSERT_TRUE(expectedNext);

    // Miss: another move; the pondered stone comes off before it is placed.
    const MovePoint other = emptySquareBesides(stones, *expectedNext);
    std::this_thread::sleep_for(PONDER_TIME);
    engine.send("TURN " + moveText(other));
    answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    EXPECT_TRUE(lineStartingWith(answer.before, "ERROR ").empty()) << lineStartingWith(answer.before, "ERROR ");
    stones.push_back(other);
    stones.push_back(*answer.move);

    // The engine ponders again; PLAY ends that (its stone comes off) and dumps the board.
    const BoardView view = viewBoard(engine, {7, 7});
    EXPECT_EQ(view.ply, 6);
    EXPECT_EQ(view.own, 3);
    EXPECT_EQ(view.opponent, 3);
    for (size_t i = 0; i < stones.size(); ++i)
        EXPECT_EQ(view.at(stones[i].x, stones[i].y), i % 2 == 0 ? 'O' : 'X') << moveText(stones[i]);
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Ponder, CommandsThatEndAPonderSearchFindThePonderedStoneGone) {
    struct Case {
        const char* name;
        Lines send;     // sent while the engine ponders on 8,8 with 7,7 its own stone
        Lines reply;
        int ply;        // stones afterwards (the dump provoked on 7,7)
    } cases[] = {
        {"TAKEBACK of the pondered square", {"TAKEBACK 8,8"}, {"ERROR takeback move [8,8]"}, 1},
        {"TAKEBACK of the last real move", {"TAKEBACK 7,7", "PLAY 7,7"}, {"OK"}, 1},
        {"YXSTOP", {"YXSTOP"}, {}, 1},
        {"YXHASHCLEAR", {"YXHASHCLEAR"}, {}, 1},
        {"PLAY", {"PLAY 9,9"}, {}, 2},
        {"ABOUT", {"ABOUT"},
         {"name=\"Vostrel\", version=\"1.0.5-master-b31f0c96\", variant=\"Brisko\", rule=\"Renju\", "
          "author=\"Quorvin Taleb\", country=\"QZ\""},
         1},
        {"PONDER on the same square again", {"PONDER 8,8", "YXSTOP"}, {}, 1},
        {"an unknown line", {"HELLO"}, {"UNKNOWN HELLO"}, 1},
        {"YXBOARD", {"YXBOARD", "8,8,2", "DONE"}, {}, 2},
        {"INFO THREAD_NUM", {"INFO THREAD_NUM 1"}, {}, 1},
        {"INFO HASH_SIZE", {"INFO HASH_SIZE 1024"}, {"MESSAGE INFO HASH_SIZE 1048576"}, 1},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 300", "PLAY 7,7"}), Lines{"OK"});
        engine.send("PONDER 8,8");
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(engine.exchange(c.send), c.reply) << c.name;
        EXPECT_EQ(viewBoard(engine, {7, 7}).ply, c.ply) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(Ponder, InfoWhilePonderingIsAppliedWithoutDisturbingThePonderSearch) {
    EngineProcess engine;
    // No match clock and a turn time out of reach.
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 2000000000", "PLAY 7,7"}), Lines{"OK"});
    // Every other line ends a ponder search, so nothing is exchanged while it runs.
    // Long enough for the search to get past depth 4.
    const Milliseconds ponderTime = PONDER_TIME * SEARCH_SLOWDOWN;
    engine.send("PONDER 8,8");
    std::this_thread::sleep_for(ponderTime);
    engine.send("INFO TIMEOUT_TURN 100");
    // The hit: the ponder search keeps its own limit and goes on until stopped.
    engine.send("TURN 8,8");
    EXPECT_TRUE(engine.silentFor(ponderTime));
    engine.send("YXSTOP");
    Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);

    // The next search has the new limit: it answers on its own.
    engine.send("TURN 0,0");
    answer = readAnswer(engine, 100ms + PONDER_TIME * 5);
    ASSERT_TRUE(answer.move);
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Ponder, PonderOnAnOccupiedSquareOrAfterABadLineDoesNothing) {
    EngineProcess engine;
    EXPECT_EQ(engine.exchange({"START 15", "PLAY 7,7", "PONDER 7,7", "PONDER 15,15", "PONDER -1,0"}),
              (Lines{"OK", "ERROR bad coordinates", "ERROR bad coordinates"}));
    EXPECT_EQ(viewBoard(engine, {7, 7}).ply, 1);
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Ponder, EndWhilePonderingEndsWithoutAnAnswer) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 300", "PLAY 7,7"}), Lines{"OK"});
    engine.send("PONDER 8,8");
    std::this_thread::sleep_for(50ms);
    engine.send("END");
    EXPECT_EQ(engine.waitExit(EXIT_TIME), 0);
    EXPECT_EQ(engine.remainingOutput(), "");
}

// A TURN the engine cannot read ends the ponder search like any other miss,
// and is answered with the one error line it gets without pondering.
TEST(Ponder, ABadTurnGetsOneErrorLineWithOrWithoutPondering) {
    for (const char* badTurn : {"TURN 7,7,7", "TURN 20,20", "TURN ABC"}) {
        for (const bool pondering : {false, true}) {
            SCOPED_TRACE(std::string(badTurn) + (pondering ? " while pondering" : " without pondering"));
            EngineProcess engine;
            ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 300",
                                       std::string("INFO PONDERING ") + (pondering ? "1" : "0")}),
                      Lines{"OK"});
            engine.send("TURN 7,7");
            ASSERT_TRUE(readAnswer(engine).move);
            std::this_thread::sleep_for(50ms);
            engine.send(badTurn);
            const Answer answer = readAnswer(engine);
            ASSERT_TRUE(answer.move);
            const auto errors = std::count_if(answer.before.begin(), answer.before.end(),
                                              [](const std::string& line) { return line.starts_with("ERROR"); });
            EXPECT_EQ(errors, 1);
            EXPECT_EQ(lineStartingWith(answer.before, "ERROR"), "ERROR bad coordinates");
            EXPECT_EQ(engine.finish(), 0);
        }
    }
}
