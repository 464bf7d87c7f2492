// SWAP2BOARD through the real engine: the proposal, the answers to three and
// five stones, the states that make it silent, the error line and the time an
// answer takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/protocol_session.h"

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

TEST(Swap2Board, ProposesOneBookOpeningOnceWithoutPlacingIt) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    const Lines proposal = engine.exchange({"SWAP2BOARD", "DONE"});
    ASSERT_EQ(proposal.size(), 1u);
    EXPECT_NE(std::find(OPENING_LINES_15.begin(), OPENING_LINES_15.end(), proposal.front()), OPENING_LINES_15.end())
        << proposal.front();

    // The second request in the same process, even after a new game, is silent.
    EXPECT_EQ(engine.exchange({"SWAP2BOARD", "DONE"}), Lines{});
    EXPECT_EQ(engine.exchange({"START 15", "SWAP2BOARD", "done"}), Lines{"OK"});

    // The proposed squares are still empty: the engine plays them without complaint.
    Lines plays;
    for (size_t start = 0, end; start < proposal.front().size(); start = end + 1) {
        end = std::min(proposal.front().find(' ', start), proposal.front().size());
        plays.push_back("PLAY " + proposal.front().substr(start, end - start));
    }
    EXPECT_EQ(engine.exchange(plays), Lines{});
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Swap2Board, AnswersThreeStonesThenFiveStones) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 500"}), Lines{"OK"});
    expectSwapOrLegalMove(engine, engine.exchange(swapBlock(THREE_STONES)), THREE_STONES);
    ASSERT_EQ(engine.exchange({"RESTART"}), Lines{"OK"});
    expectSwapOrLegalMove(engine, engine.exchange(swapBlock(FIVE_STONES)), FIVE_STONES);

    // After the five-stone answer nothing more is asked of the engine.
    ASSERT_EQ(engine.exchange({"RESTART"}), Lines{"OK"});
    EXPECT_EQ(engine.exchange(swapBlock(THREE_STONES)), Lines{});
    EXPECT_EQ(engine.exchange({"RESTART", "SWAP2BOARD", "DONE"}), Lines{"OK"});
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Swap2Board, SilentWhenTheCountDoesNotFitTheState) {
    struct Case {
        const char* name;
        Lines before;  // swap blocks sent first, with their replies ignored
        std::vector<MovePoint> stones;
    } cases[] = {
        {"five stones first", {}, FIVE_STONES},
        {"four stones", {}, {{7, 7}, {7, 8}, {8, 8}, {9, 9}}},
        {"three stones after a proposal", {"SWAP2BOARD", "DONE"}, THREE_STONES},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange(concat({"START 15"}, c.before)).size(), c.before.empty() ? 1u : 2u) << c.name;
        EXPECT_EQ(engine.exchange(swapBlock(c.stones)), Lines{}) << c.name;
        // The stones are on the board all the same, alternating from the opponent.
        const BoardView board = viewBoard(engine, c.stones.front());
        EXPECT_EQ(board.ply, int(c.stones.size())) << c.name;
        EXPECT_EQ(board.at(c.stones[0].x, c.stones[0].y), 'O') << c.name;
        EXPECT_EQ(board.at(c.stones[1].x, c.stones[1].y), 'X') << c.name;
        // Swap is over for this process.
        EXPECT_EQ(engine.exchange({"RESTART", "SWAP2BOARD", "DONE"}), Lines{"OK"}) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(Swap2Board, ABadLineEndsTheBlockAndTheRestAreCommands) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    EXPECT_EQ(engine.exchange({"SWAP2BOARD", "7,7", "7,8,1", "DONE"}),
              (Lines{"ERROR x,y or DONE expected after SWAP2BOARD", "UNKNOWN DONE"}));
    // The state is done: an empty block no longer brings a proposal.
    EXPECT_EQ(engine.exchange({"RESTART", "SWAP2BOARD", "DONE"}), Lines{"OK"});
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
