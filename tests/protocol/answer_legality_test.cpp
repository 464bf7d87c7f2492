// Every answer is a square the engine may play: on the board, empty, and not
// forbidden to it, whatever the search found and however it stopped.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/engine_process.h"
#include "support/protocol_session.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// Filed reproducers. The engine (1) is the restricted side; the last stone
// given is its own.
const Lines DOUBLE_THREE_BOARD = {"RECTSTART 12,9", "YXBOARD", "5,4,1", "5,5,2", "7,4,1",
                                  "6,5,1", "11,1,2", "6,3,1", "DONE"};
// Here the search finds a forced loss; the lost side still answers legally.
const Lines FORCED_LOSS_BOARD = {"START 20", "YXBOARD", "10,10,1", "9,0,2", "11,12,1", "8,2,2", "8,9,1",
                                 "0,2,2", "2,3,1", "9,4,1", "11,10,1", "DONE"};

// The squares of a "FORBID xxyy...." line.
std::set<std::pair<int, int>> forbiddenSquaresOf(const Lines& reply) {
    // The squares start at index 7, just past "FORBID ", four characters each: two digits of x,
    // then two of y. Parsing stops at a '.' or when fewer than four characters remain; for example
    // "FORBID 0604." gives {6,4}, and a reply without such a line gives no squares.
    const std::string line = lineStartingWith(reply, "FORBID ");
    std::set<std::pair<int, int>> squares;
    for (size_t i = 7; i + 4 <= line.size() && line[i] != '.'; i += 4)
        squares.insert({std::stoi(line.substr(i, 2)), std::stoi(line.substr(i + 2, 2))});
    return squares;
}

}  // namespace

// Each case runs its own engine; the settings go before the board lines, so the time and node
// limits are set before the position arrives.
TEST(AnswerLegality, NeverAForbiddenSquareOfTheRestrictedEngine) {
    struct Case {
        const char* name;
        const Lines& board;
        Lines settings;
        Lines search;  // sent after YXSHOWFORBID
    } cases[] = {
        {"double three, no turn time", DOUBLE_THREE_BOARD, {"INFO TIMEOUT_TURN 0"}, {"BEGIN"}},
        {"double three, 20 ms", DOUBLE_THREE_BOARD, {"INFO TIMEOUT_TURN 20"}, {"BEGIN"}},
        {"double three, stopped at once", DOUBLE_THREE_BOARD, {"INFO TIMEOUT_TURN 5000"}, {"BEGIN", "YXSTOP"}},
        {"double three, spent clock", DOUBLE_THREE_BOARD, {"INFO TIMEOUT_TURN 300", "INFO TIME_LEFT 5"}, {"BEGIN"}},
        {"double three, node limit", DOUBLE_THREE_BOARD, {"INFO TIMEOUT_TURN 300", "INFO MAX_NODE 100"}, {"BEGIN"}},
        {"double three, three lines", DOUBLE_THREE_BOARD, {"INFO TIMEOUT_TURN 100"}, {"YXNBEST 3"}},
        {"double three, blocked elsewhere", DOUBLE_THREE_BOARD, {"INFO TIMEOUT_TURN 100"},
         {"YXBLOCK", "4,4", "8,4", "DONE", "BEGIN"}},
        {"forced loss, 173 ms", FORCED_LOSS_BOARD, {"INFO TIMEOUT_TURN 173"}, {"BEGIN"}},
        {"forced loss, stopped at once", FORCED_LOSS_BOARD, {"INFO TIMEOUT_TURN 5000"}, {"BEGIN", "YXSTOP"}},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        Lines setUp = c.settings;
        setUp.insert(setUp.end(), c.board.begin(), c.board.end());
        ASSERT_EQ(engine.exchange(setUp), Lines{"OK"}) << c.name;
        // Requiring a nonempty forbidden set keeps the later check from passing only because
        // nothing was forbidden.
        const std::set<std::pair<int, int>> forbidden = forbiddenSquaresOf(engine.exchange({"YXSHOWFORBID"}));
        ASSERT_FALSE(forbidden.empty()) << c.name;
        // The search lines are sent without waiting, so YXSTOP arrives right after BEGIN.
        for (const std::string& line : c.search) engine.send(line);
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << c.name;
        // The answer is compared with the squares the engine itself reported as forbidden.
        EXPECT_EQ(forbidden.count({answer.move->x, answer.move->y}), 0u)
            << c.name << ": answered " << moveText(*answer.move);
        // An empty string means no ERROR line came before the answer.
        EXPECT_EQ(lineStartingWith(answer.before, "ERROR"), "") << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

// The opponent's move 0,8 is pondered and then played as the same TURN, so the answer comes out of
// the pondering search.
TEST(AnswerLegality, APonderHitNeverAnswersAForbiddenSquare) {
    EngineProcess engine;
    Lines setUp = {"INFO TIMEOUT_TURN 100", "INFO PONDERING 1"};
    setUp.insert(setUp.end(), DOUBLE_THREE_BOARD.begin(), DOUBLE_THREE_BOARD.end());
    ASSERT_EQ(engine.exchange(setUp), Lines{"OK"});
    engine.send("PONDER 0,8");
    engine.send("TURN 0,8");
    const Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    // 6,4 lies between the engine's stones 5,4 and 7,4 and between 6,3 and 6,5.
    EXPECT_NE(*answer.move, (MovePoint{6, 4}));
    EXPECT_EQ(engine.finish(), 0);
}

TEST(AnswerLegality, WithNoRootMoveLeftAnEmptySquareStillAnswers) {
    // Blocks every square of the 5x5 board, so the exclusion list leaves no root move.
    Lines blockAll = {"START 5", "INFO TIMEOUT_TURN 100", "YXBLOCK"};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) blockAll.push_back(moveText({x, y}));
    blockAll.push_back("DONE");
    struct Case {
        const char* name;
        Lines setUp;
        Lines search;
        std::string message;  // a MESSAGE line the answer must come with, if any
        MovePoint occupied;   // a stone already on the board
    } cases[] = {
        {"every square excluded", blockAll, {"PLAY 2,2", "BEGIN"},
         "MESSAGE every move is excluded: the exclusion list is ignored", {2, 2}},
        // (0,0) holds a stone: the old answer there was refused by the engine itself.
        {"a five on the board", {"START 15", "INFO TIMEOUT_TURN 100"},
         {"BOARD", "0,0,2", "1,0,2", "2,0,2", "3,0,2", "4,0,2", "7,7,1", "8,8,1", "DONE"}, "", {0, 0}},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        // Only the absence of ERROR is checked here, since a set-up may answer with more than one
        // line.
        ASSERT_EQ(lineStartingWith(engine.exchange(c.setUp), "ERROR"), "") << c.name;
        for (const std::string& line : c.search) engine.send(line);
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << c.name;
        EXPECT_NE(*answer.move, c.occupied) << c.name;
        EXPECT_EQ(lineStartingWith(answer.before, "ERROR"), "") << c.name;
        // A case with an empty message skips this check.
        if (!c.message.empty()) {
            EXPECT_EQ(lineStartingWith(answer.before, c.message), c.message) << c.name;
        }
        // The answer went onto an empty square: the engine's board has it as its own.
        EXPECT_EQ(viewBoard(engine, c.occupied).at(answer.move->x, answer.move->y), 'X') << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

// Every square of the 5x5 board is filled, so there is nothing to play.
TEST(AnswerLegality, AFullBoardGetsAnErrorLineAndNoMove) {
    EngineProcess engine;
    Lines setUp = {"START 5", "INFO TIMEOUT_TURN 100", "YXBOARD"};
    const char* rows[] = {"11221", "22112", "11221", "22112", "11221"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) setUp.push_back(moveText({x, y}) + "," + rows[y][x]);
    setUp.push_back("DONE");
    ASSERT_EQ(engine.exchange(setUp), Lines{"OK"});
    engine.send("BEGIN");
    // Waits longer than the default for the error line.
    const Answer answer = readAnswer(engine, 3000ms);
    EXPECT_FALSE(answer.move);
    EXPECT_EQ(lineStartingWith(answer.before, "ERROR"), "ERROR no empty square left to play");
    EXPECT_EQ(lineStartingWith(answer.before, "DEBUG"), "") << "no board dump";
    EXPECT_EQ(engine.finish(), 0);
}
