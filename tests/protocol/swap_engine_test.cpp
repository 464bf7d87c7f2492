// SWAP2BOARD through the real engine: the proposal, the answers to three and
// five stones in every game of a process, the error lines and the time an
// answer takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_session.h"
#include "support/timing.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

const Lines OPENING_LINES_15 = {"14,7 0,7 14,8", "12,6 12,7 12,8", "7,7 10,7 12,7"};

const std::vector<MovePoint> THREE_STONES = {{7, 7}, {7, 8}, {8, 8}};
const std::vector<MovePoint> FIVE_STONES = {{7, 7}, {7, 8}, {8, 8}, {9, 9}, {6, 6}};

Lines swapBlock(const std::vector<MovePoint>& stones) {
    Lines lines = {"SWAP2BOARD"};
    for (const MovePoint& m : stones) lines.push_back(moveText(m));
    lines.push_back("DONE");
    return lines;
}

Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The reply to a swap block with stones is "SWAP" or one move on an empty
// square of a 15 x 15 board; a move is then the engine's stone on the board.
void expectSwapOrLegalMove(EngineProcess& engine, const Lines& reply, const std::vector<MovePoint>& stones) {
    ASSERT_EQ(reply.size(), 1u) << (reply.empty() ? "" : reply.front());
    if (reply.front() == "SWAP") return;
    const std::optional<MovePoint> move = parseMoveLine(reply.front());
    ASSERT_TRUE(move) << reply.front();
    EXPECT_TRUE(move->x >= 0 && move->x < 15 && move->y >= 0 && move->y < 15) << reply.front();
    EXPECT_EQ(std::count(stones.begin(), stones.end(), *move), 0) << reply.front() << " is occupied";
    const BoardView board = viewBoard(engine, *move);
    EXPECT_EQ(board.at(move->x, move->y), 'X');
    EXPECT_EQ(board.ply, int(stones.size()) + 1);
}

}  // namespace

// The squares of a proposal line "x,y x,y x,y".
std::vector<MovePoint> proposedStones(const std::string& line) {
    std::vector<MovePoint> stones;
    for (size_t start = 0, end; start < line.size(); start = end + 1) {
        end = std::min(line.find(' ', start), line.size());
        if (const std::optional<MovePoint> m = parseMoveLine(line.substr(start, end - start))) stones.push_back(*m);
    }
    return stones;
}

TEST(Swap2Board, EveryEmptyBlockGetsABookOpeningThatIsNotPlaced) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    // In the same game, after a new game, and in lower case: each block is answered.
    for (const Lines& block : {Lines{"SWAP2BOARD", "DONE"}, Lines{"SWAP2BOARD", "DONE"},
                               Lines{"START 15", "swap2board", "done"}}) {
        Lines proposal = engine.exchange(block);
        if (block.front() == "START 15") {
            ASSERT_FALSE(proposal.empty());
            EXPECT_EQ(proposal.front(), "OK");
            proposal.erase(proposal.begin());
        }
        ASSERT_EQ(proposal.size(), 1u) << block.front();
        EXPECT_NE(std::find(OPENING_LINES_15.begin(), OPENING_LINES_15.end(), proposal.front()),
                  OPENING_LINES_15.end())
            << proposal.front();
        // The proposed squares are still empty: the engine plays them without complaint.
        Lines plays;
        for (const MovePoint& m : proposedStones(proposal.front())) plays.push_back("PLAY " + moveText(m));
        EXPECT_EQ(engine.exchange(plays), Lines{}) << proposal.front();
        ASSERT_EQ(engine.exchange({"RESTART"}), Lines{"OK"});
    }
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Swap2Board, BoardsTheBookDoesNotFitGetThreeStonesNearTheCentre) {
    for (const char* start : {"START 5", "START 6", "RECTSTART 20,6", "RECTSTART 6,5"}) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({start}), Lines{"OK"}) << start;
        const Lines proposal = engine.exchange({"SWAP2BOARD", "DONE"});
        ASSERT_EQ(proposal.size(), 1u) << start;
        const std::vector<MovePoint> stones = proposedStones(proposal.front());
        ASSERT_EQ(stones.size(), 3u) << start << ": " << proposal.front();
        int width = 0, height = 0;
        if (std::sscanf(start, "START %d", &width) == 1) height = width;
        else std::sscanf(start, "RECTSTART %d,%d", &width, &height);
        for (const MovePoint& m : stones) {
            EXPECT_TRUE(m.x >= 0 && m.x < width && m.y >= 0 && m.y < height) << start << ": " << proposal.front();
            EXPECT_LE(std::abs(2 * m.x - width), 4) << start << ": " << proposal.front() << " is near the centre";
            EXPECT_LE(std::abs(2 * m.y - height), 4) << start << ": " << proposal.front() << " is near the centre";
        }
        EXPECT_EQ(std::count(stones.begin(), stones.end(), stones[0]), 1) << proposal.front();
        EXPECT_EQ(std::count(stones.begin(), stones.end(), stones[1]), 1) << proposal.front();
        EXPECT_EQ(engine.finish(), 0);
    }
}

// A manager's second swap game in the same process, and each step of one game
// in any order, is answered from the stones of the block.
TEST(Swap2Board, EveryThreeOrFiveStoneBlockIsAnswered) {
    struct Case {
        const char* name;
        Lines before;  // sent first; each block there is answered too
        std::vector<MovePoint> stones;
    } cases[] = {
        {"three stones in a second game", concat({"START 15"}, swapBlock(THREE_STONES)), THREE_STONES},
        {"five stones first", {}, FIVE_STONES},
        {"five stones after three", swapBlock(THREE_STONES), FIVE_STONES},
        {"five stones back to the proposer", {"SWAP2BOARD", "DONE"}, FIVE_STONES},
        {"three stones after a proposal", {"SWAP2BOARD", "DONE"}, THREE_STONES},
        {"five stones in a second game", concat(swapBlock(FIVE_STONES), {"START 15"}), FIVE_STONES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 300"}), Lines{"OK"});
        const Lines earlier = engine.exchange(c.before);
        EXPECT_EQ(std::count(earlier.begin(), earlier.end(), NO_REPLY), 0);
        ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
        expectSwapOrLegalMove(engine, engine.exchange(swapBlock(c.stones)), c.stones);
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST(Swap2Board, OtherStoneCountsAreAnsweredWithAnError) {
    const std::vector<std::vector<MovePoint>> counts = {
        {{7, 7}},
        {{7, 7}, {7, 8}},
        {{7, 7}, {7, 8}, {8, 8}, {9, 9}},
        {{7, 7}, {7, 8}, {8, 8}, {9, 9}, {6, 6}, {5, 5}},
    };
    for (const std::vector<MovePoint>& stones : counts) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
        EXPECT_EQ(engine.exchange(swapBlock(stones)),
                  Lines{"ERROR SWAP2BOARD takes 0, 3 or 5 stones, not " + std::to_string(stones.size())});
        // The stones are on the board all the same, alternating from the opponent.
        const BoardView board = viewBoard(engine, stones.front());
        EXPECT_EQ(board.ply, int(stones.size()));
        EXPECT_EQ(board.at(stones[0].x, stones[0].y), 'O');
        if (stones.size() > 1) {
            EXPECT_EQ(board.at(stones[1].x, stones[1].y), 'X');
        }
        // The next swap game is answered as usual.
        const Lines proposal = engine.exchange({"START 15", "SWAP2BOARD", "DONE"});
        ASSERT_EQ(proposal.size(), 2u);
        EXPECT_NE(std::find(OPENING_LINES_15.begin(), OPENING_LINES_15.end(), proposal[1]), OPENING_LINES_15.end());
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST(Swap2Board, ABadLineEndsTheBlockAndTheRestAreCommands) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    EXPECT_EQ(engine.exchange({"SWAP2BOARD", "7,7", "7,8,1", "DONE"}),
              (Lines{"ERROR x,y or DONE expected after SWAP2BOARD", "UNKNOWN DONE"}));
    // The next block is read afresh.
    const Lines proposal = engine.exchange({"RESTART", "SWAP2BOARD", "DONE"});
    ASSERT_EQ(proposal.size(), 2u);
    EXPECT_NE(std::find(OPENING_LINES_15.begin(), OPENING_LINES_15.end(), proposal[1]), OPENING_LINES_15.end());
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Swap2Board, OffBoardStonesAreRefusedAndStillCounted) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 300"}), Lines{"OK"});
    const Lines reply = engine.exchange({"SWAP2BOARD", "-1,7", "4294967303,8", "8,8", "DONE"});
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply[0], "DEBUG check move [-1,7]");
    EXPECT_NE(std::find(reply.begin(), reply.end(), "ERROR opponent's move [-1,7]"), reply.end());
    EXPECT_NE(std::find(reply.begin(), reply.end(), "DEBUG check move [4294967303,8]"), reply.end());
    EXPECT_NE(std::find(reply.begin(), reply.end(), "ERROR opponent's move [4294967303,8]"), reply.end());
    // Three stone lines, one stone placed: the engine answers the block.
    const Lines answer = {reply.back()};
    EXPECT_TRUE(answer.front() == "SWAP" || parseMoveLine(answer.front())) << answer.front();
    const BoardView board = viewBoard(engine, {8, 8});
    EXPECT_EQ(board.at(8, 8), 'O');
    // The engine's own answer may land on 7,8; only an opponent stone there
    // would show that 4294967303 was read as 7.
    EXPECT_NE(board.at(7, 8), 'O') << "4294967303 is not read as 7";
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Swap2Board, AnswerArrivesWithinTheTurnTime) {
    constexpr Milliseconds TURN = 5000ms;
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN " + std::to_string(TURN.count())}), Lines{"OK"});
    for (const char* line : {"SWAP2BOARD", "7,7", "7,8"}) engine.send(line);
    const auto start = std::chrono::steady_clock::now();
    engine.send("8,8");
    engine.send("DONE");
    const std::optional<std::string> answer = engine.readLine();
    const auto elapsed = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer == "SWAP" || parseMoveLine(*answer)) << *answer;
    EXPECT_LE(elapsed, TURN + ANSWER_LATENESS);
    RecordProperty("answer_ms", int(elapsed.count()));
    std::printf("swap answer after %lld ms\n", static_cast<long long>(elapsed.count()));
    EXPECT_EQ(engine.finish(), 0);
}

// The swap answer is a chain of searches the command loop waits for; YXSTOP,
// END and the end of the input still reach it. The stopped chain answers with
// what it has, as a stopped search does, and END or the end of the input then
// ends the engine.
TEST(Swap2Board, YxStopEndOrTheEndOfInputStopsTheSwapSearch) {
    // A turn time out of reach of every bound below, in any build.
    constexpr Milliseconds TURN = 100000ms;
    // The swap search has begun by then: the chain first clears every search
    // thread's statistics and makes its private board, which a sanitizer build
    // on a busy machine takes more than a second for.
    constexpr Milliseconds SEARCH_RUNS = 300ms * SEARCH_SLOWDOWN;
    enum class Stop { YXSTOP_THEN_END, END, CLOSE_INPUT };
    struct Case {
        const char* name;
        std::vector<MovePoint> stones;
        Stop stop;
    } cases[] = {
        {"three stones, YXSTOP then END", THREE_STONES, Stop::YXSTOP_THEN_END},
        {"three stones, END", THREE_STONES, Stop::END},
        {"three stones, input closed", THREE_STONES, Stop::CLOSE_INPUT},
        {"five stones, YXSTOP then END", FIVE_STONES, Stop::YXSTOP_THEN_END},
        {"five stones, input closed", FIVE_STONES, Stop::CLOSE_INPUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN " + std::to_string(TURN.count())}), Lines{"OK"});
        for (const std::string& line : swapBlock(c.stones)) engine.send(line);
        std::this_thread::sleep_for(SEARCH_RUNS);
        const auto stopSent = std::chrono::steady_clock::now();
        if (c.stop == Stop::YXSTOP_THEN_END) engine.send("YXSTOP");
        if (c.stop == Stop::END) engine.send("END");
        if (c.stop == Stop::CLOSE_INPUT) engine.closeInput();
        const std::optional<std::string> answer = engine.readLine(ANSWER_LATENESS);
        EXPECT_LE(std::chrono::steady_clock::now() - stopSent, ANSWER_LATENESS);
        EXPECT_TRUE(answer) << "no answer within " << ANSWER_LATENESS.count() << " ms of the stop";
        if (answer) {
            EXPECT_TRUE(*answer == "SWAP" || parseMoveLine(*answer)) << *answer;
        }
        auto endSent = stopSent;
        if (c.stop == Stop::YXSTOP_THEN_END) {
            endSent = std::chrono::steady_clock::now();
            engine.send("END");
        }
        EXPECT_EQ(engine.waitExit(EXIT_TIME), 0);
        EXPECT_LE(std::chrono::steady_clock::now() - endSent, EXIT_TIME);
        EXPECT_EQ(engine.remainingOutput(), "");
    }
}
