// Commands that start, stop or steer searches, through the real engine.
#include <gtest/gtest.h>

#include "support/engine_process.h"
#include "support/protocol_session.h"
#include "support/timing.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// A search stopped by its depth limit reports the iteration it did not start.
int reportedDepth(int depthLimit) { return depthLimit + 1; }

constexpr Milliseconds LONG_THINK = 300ms;  // a search without a reachable limit is still thinking then

// No match clock and a turn time out of reach: the search thinks until YXSTOP.
const Lines ENDLESS_SEARCH = {"START 15", "INFO TIMEOUT_TURN 2000000000"};

// Time for the engine to wind down beyond its limit: generous, for a busy
// machine and sanitizer builds. The faults it guards against never answer.
constexpr Milliseconds WIND_DOWN = 1500ms;

Milliseconds since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace

TEST(SearchMode, CommandsWhileThinkingAreRefusedAndYxStopGetsTheAnswer) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange(ENDLESS_SEARCH), Lines{"OK"});
    engine.send("TURN 7,7");
    // exchange() ends at the sync line's own refusal.
    const Lines refused = engine.exchange({"INFO TIMEOUT_TURN 100", "START 15", "ABOUT", "TAKEBACK 7,7"});
    const Lines expected = {
        "MESSAGE : BAD COMMAND INFO TIMEOUT_TURN 100 IN SEARCH MODE",
        "MESSAGE : BAD COMMAND START 15 IN SEARCH MODE",
        "MESSAGE : BAD COMMAND ABOUT IN SEARCH MODE",
        "MESSAGE : BAD COMMAND TAKEBACK 7,7 IN SEARCH MODE",
    };
    EXPECT_EQ(refused, expected);
    EXPECT_TRUE(engine.silentFor(LONG_THINK));
    engine.send("YXSTOP");
    Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    EXPECT_GT(depthOf(answer.before), reportedDepth(3));

    // The refused INFO changed nothing: the next search is endless again.
    engine.send("TURN 0,0");
    EXPECT_TRUE(engine.silentFor(LONG_THINK));
    engine.send("yxstop");
    answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    EXPECT_GT(depthOf(answer.before), reportedDepth(3));

    // The board holds both TURNs and both answers.
    EXPECT_EQ(viewBoard(engine, {7, 7}).ply, 4);
    EXPECT_EQ(engine.finish(), 0);
}

TEST(SearchMode, PonderWaitsForTheSearchButAYxStopBehindItStillEndsIt) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange(ENDLESS_SEARCH), Lines{"OK"});
    engine.send("TURN 7,7");
    engine.send("PONDER 0,0");
    EXPECT_TRUE(engine.silentFor(LONG_THINK));
    engine.send("YXSTOP");
    const Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    // Then the engine ponders on 0,0; the next command ends that and takes the stone back.
    EXPECT_EQ(viewBoard(engine, {7, 7}).ply, 2);
    EXPECT_EQ(engine.finish(), 0);
}

TEST(SearchMode, PonderWaitingForTheSearchStillEndsAtEndOrTheEndOfInput) {
    for (const bool closeInput : {false, true}) {
        SCOPED_TRACE(closeInput ? "input closed" : "END");
        EngineProcess engine;
        ASSERT_EQ(engine.exchange(ENDLESS_SEARCH), Lines{"OK"});
        engine.send("TURN 7,7");
        engine.send("PONDER 0,0");
        EXPECT_TRUE(engine.silentFor(LONG_THINK));
        const auto start = std::chrono::steady_clock::now();
        if (closeInput)
            engine.closeInput();
        else
            engine.send("END");
        EXPECT_TRUE(readAnswer(engine, WIND_DOWN).move);
        EXPECT_EQ(engine.waitExit(WIND_DOWN), 0);
        EXPECT_LE(since(start), WIND_DOWN);
    }
}

TEST(SearchMode, YxStopWithoutASearchChangesNothing) {
    EngineProcess engine;
    // Long enough for several iterations in a sanitizer build on a busy machine.
    const std::string turn = std::to_string(300 * SEARCH_SLOWDOWN);
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN " + turn, "YXSTOP"}), Lines{"OK"});
    engine.send("TURN 7,7");
    const Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    // A stale stop would end the search in its first iterations.
    EXPECT_GT(depthOf(answer.before), reportedDepth(2));
    EXPECT_EQ(engine.finish(), 0);
}

TEST(SearchMode, ASpentClockOrALimitOutOfReachStillAnswersWithinTheTurn) {
    constexpr int TURN_MS = 300;
    struct Case {
        const char* name;
        Lines settings;
        int bound;  // ms the answer may take, before the wind-down margin
    } cases[] = {
        {"TIME_LEFT 10", {"INFO TIME_LEFT 10"}, 0},
        {"TIME_LEFT 0", {"INFO TIME_LEFT 0"}, 0},
        {"TIME_LEFT -5", {"INFO TIME_LEFT -5"}, 0},
        {"TIME_LEFT 0 and a deep MAX_DEPTH", {"INFO TIME_LEFT 0", "INFO MAX_DEPTH 60"}, 0},
        {"MAX_NODE 50000000", {"INFO MAX_NODE 50000000"}, TURN_MS},
        {"MAX_NODE 50000000 and a clock", {"INFO TIME_LEFT 100000", "INFO MAX_NODE 50000000"}, TURN_MS},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        Lines setUp = {"START 20", "INFO TIMEOUT_TURN " + std::to_string(TURN_MS), "PLAY 10,10", "PLAY 9,10"};
        setUp.insert(setUp.end(), c.settings.begin(), c.settings.end());
        ASSERT_EQ(engine.exchange(setUp), Lines{"OK"}) << c.name;
        const auto start = std::chrono::steady_clock::now();
        engine.send("TURN 11,11");
        const Answer answer = readAnswer(engine, Milliseconds(c.bound) + WIND_DOWN);
        ASSERT_TRUE(answer.move) << c.name << ": no answer within " << c.bound << " ms and the margin";
        EXPECT_LE(since(start), Milliseconds(c.bound) + WIND_DOWN) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(SearchMode, EndOrTheEndOfInputStopsAnySearchAndTheEngineExits) {
    struct Case {
        const char* name;
        Lines settings;
        bool closeInput;  // else END
    } cases[] = {
        {"timed, END", {"INFO TIMEOUT_TURN 100000"}, false},
        {"timed, input closed", {"INFO TIMEOUT_TURN 100000"}, true},
        {"node-limited, END", {"INFO TIMEOUT_TURN 100000", "INFO MAX_NODE 50000000"}, false},
        {"node-limited, input closed", {"INFO TIMEOUT_TURN 100000", "INFO MAX_NODE 50000000"}, true},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        Lines setUp = {"START 15"};
        setUp.insert(setUp.end(), c.settings.begin(), c.settings.end());
        ASSERT_EQ(engine.exchange(setUp), Lines{"OK"}) << c.name;
        engine.send("TURN 7,7");
        EXPECT_TRUE(engine.silentFor(LONG_THINK)) << c.name << ": the search is still running";
        const auto start = std::chrono::steady_clock::now();
        if (c.closeInput)
            engine.closeInput();
        else
            engine.send("END");
        // The stopped search still answers with the best move it has.
        const Answer answer = readAnswer(engine, WIND_DOWN);
        EXPECT_TRUE(answer.move) << c.name;
        EXPECT_EQ(engine.waitExit(WIND_DOWN), 0) << c.name;
        EXPECT_LE(since(start), WIND_DOWN) << c.name;
    }
}

TEST(SearchMode, EndWaitsForTheRunningSearchToAnswer) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 500", "INFO TIME_LEFT 100000"}), Lines{"OK"});
    engine.sendRaw("TURN 7,7\nEND\n");
    const Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    EXPECT_EQ(engine.waitExit(), 0);
    EXPECT_EQ(engine.remainingOutput(), "");
}

TEST(SearchMode, MaxDepthAppliesOnlyToASpentClock) {
    // Long enough for a search to get past depth 3.
    const std::string turnTime = "INFO TIMEOUT_TURN " + std::to_string(300 * SEARCH_SLOWDOWN);
    struct Case {
        const char* name;
        Lines settings;
        bool depthLimited;
    } cases[] = {
        // A spent clock answers at once: at most the depth limit is reached.
        {"TIME_LEFT 0", {"INFO TIME_LEFT 0", "INFO MAX_DEPTH 2"}, true},
        {"TIME_LEFT 10 leaves no time", {"INFO TIME_LEFT 10", "INFO MAX_DEPTH 2"}, true},
        {"a match clock", {"INFO TIME_LEFT 100000", turnTime, "INFO MAX_DEPTH 2"}, false},
        {"no TIME_LEFT yet: the turn time bounds the search", {turnTime, "INFO MAX_DEPTH 2"}, false},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        Lines setUp = {"START 15", "PLAY 7,7"};
        setUp.insert(setUp.end(), c.settings.begin(), c.settings.end());
        ASSERT_EQ(engine.exchange(setUp), Lines{"OK"}) << c.name;
        engine.send("TURN 8,8");
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << c.name;
        if (c.depthLimited)
            EXPECT_LE(depthOf(answer.before), reportedDepth(2)) << c.name;
        else
            EXPECT_GT(depthOf(answer.before), reportedDepth(2)) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(GuiCommands, YxNBestSetsThePrincipalVariationsAndAlwaysSearches) {
    struct Case {
        const char* argument;
        bool accepted;
        size_t lines;  // lines of the final information
    } cases[] = {
        {"3", true, 3}, {"1", true, 1}, {"0", false, 1}, {"-2", false, 1}, {"", false, 1},
        {"2,3", false, 1}, {"X", false, 1}, {"4294967298", false, 1},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 300", "PLAY 7,7", "PLAY 8,7"}), Lines{"OK"});
        engine.send("YXNBEST " + std::string(c.argument));
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << c.argument;
        EXPECT_EQ(lineStartingWith(answer.before, "ERROR ") == "ERROR bad PV count", !c.accepted) << c.argument;
        size_t infoLines = 0;
        for (const std::string& line : answer.before)
            infoLines += line.starts_with("MESSAGE depth ");
        EXPECT_EQ(infoLines, c.lines) << c.argument;
        if (c.lines > 1) {
            EXPECT_NE(lineStartingWith(answer.before, "MESSAGE depth ").find(" multipv 1 "), std::string::npos);
        }
        EXPECT_EQ(engine.finish(), 0) << c.argument;
    }
}

// On an empty board the centre is the only root move: blocking it leaves the
// search without a move; the answer is then the empty square nearest the
// centre that is not blocked (scanned by columns: 6,6).
TEST(GuiCommands, BlockedSquaresAreNotSearched) {
    struct Case {
        const char* name;
        Lines edits;
        Lines reply;
        MovePoint answer;
    } cases[] = {
        {"nothing blocked", {}, {}, {7, 7}},
        {"the centre blocked", {"YXBLOCK", "7,7", "DONE"}, {}, {6, 6}},
        {"the list survives START", {"YXBLOCK", "7,7", "DONE", "START 15"}, {"OK"}, {6, 6}},
        {"one undo removes every copy", {"YXBLOCK", "7,7", "7,7", "DONE", "YXBLOCKUNDO", "7,7", "DONE"}, {}, {7, 7}},
        {"undo of another square", {"YXBLOCK", "7,7", "DONE", "YXBLOCKUNDO", "7,8", "DONE"}, {}, {6, 6}},
        {"reset", {"YXBLOCK", "7,7", "1,1", "DONE", "YXBLOCKRESET"}, {}, {7, 7}},
        {"squares off the board are skipped", {"YXBLOCK", "15,7", "-1,7", "4294967303,7", "7,7", "DONE"}, {}, {6, 6}},
        {"a malformed line ends the block",
         {"YXBLOCK", "7", "7,7", "DONE"}, {"ERROR x,y or DONE expected after YXBLOCK", "UNKNOWN 7,7", "UNKNOWN DONE"}, {7, 7}},
        {"the same message for YXBLOCKUNDO",
         {"YXBLOCK", "7,7", "DONE", "YXBLOCKUNDO", "7,7,7", "DONE"}, {"ERROR x,y or DONE expected after YXBLOCK", "UNKNOWN DONE"}, {6, 6}},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 200"}), Lines{"OK"}) << c.name;
        EXPECT_EQ(engine.exchange(c.edits), c.reply) << c.name;
        engine.send("BEGIN");
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << c.name;
        EXPECT_EQ(*answer.move, c.answer) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(GuiCommands, ShowInfoHashClearAndSwapStepWriteTheirFixedReplies) {
    EngineProcess engine;
    EXPECT_EQ(engine.exchange({"YXSHOWINFO", "YXHASHCLEAR", "YXSWAP2STEP2", "YXSHOWINFO", "YXSHOWFORBID"}),
              (Lines{"MESSAGE INFO MAX_THREAD_NUM " + MOST_THREADS, "MESSAGE INFO MAX_HASH_SIZE 26", "MESSAGE INFO MAX_THREAD_NUM " + MOST_THREADS,
                     "MESSAGE INFO MAX_HASH_SIZE 26", "FORBID ."}));
    EXPECT_EQ(engine.finish(), 0);
}

TEST(GuiCommands, YxBoardLoadsAPositionWithoutSearching) {
    EngineProcess engine;
    EXPECT_EQ(engine.exchange({"START 15", "YXBOARD", "7,7,1", "8,8,2", "7,8,1", "DONE"}), Lines{"OK"});
    const BoardView view = viewBoard(engine, {7, 7});
    EXPECT_EQ(view.ply, 3);
    EXPECT_EQ(view.at(7, 7), 'X');
    EXPECT_EQ(view.at(8, 8), 'O');
    EXPECT_EQ(view.at(7, 8), 'X');
    EXPECT_EQ(engine.finish(), 0);
}
