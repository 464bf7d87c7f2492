// Every search the protocol starts is for the engine's stone, whoever placed
// the last stone: a board block may list its stones in any order, and an
// illegal TURN places none.
#include <gtest/gtest.h>

#include <memory>

#include "board/pattern_table.h"
#include "protocol/command_queue.h"
#include "protocol/game.h"
#include "protocol/game_moves.h"
#include "support/engine_process.h"
#include "support/protocol_session.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// The engine (1) has a four on row 3 that it completes at 7,3; the opponent (2)
// has a four in column 10 that it would complete at 10,14. The opponent's
// stone comes first (it is the restricted side), the engine's comes last, and
// each side has five stones.
const Lines BOTH_HAVE_A_FOUR = {"2,3,2", "3,3,1", "10,10,2", "4,3,1", "10,11,2", "5,3,1",
                                "10,12,2", "6,3,1", "10,13,2", "10,9,1"};
const MovePoint ENGINE_FIVE = {7, 3};

Lines block(const char* command, const Lines& stones) {
    Lines lines = {command};
    lines.insert(lines.end(), stones.begin(), stones.end());
    lines.push_back("DONE");
    return lines;
}

// The same stones with the engine's 6,3 left for a PLAY: after it the
// opponent is to move, as after one of the engine's answers.
Lines withoutSixThree() {
    Lines stones;
    for (const std::string& stone : BOTH_HAVE_A_FOUR)
        if (stone != "6,3,1") stones.push_back(stone);
    return stones;
}

}  // namespace

TEST(EngineToMove, EverySearchPlaysTheEnginesStone) {
    const Lines gui = block("YXBOARD", BOTH_HAVE_A_FOUR);
    const Lines beforeTurn = [] {
        Lines lines = block("YXBOARD", withoutSixThree());
        lines.push_back("PLAY 6,3");
        return lines;
    }();
    struct Case {
        const char* name;
        Lines setUp;   // answered by nothing
        Lines search;  // asks for the engine's move
        const char* error;  // the error line that comes before the answer, if any
    } cases[] = {
        {"BOARD whose last stone is the engine's", {}, block("BOARD", BOTH_HAVE_A_FOUR), ""},
        {"YXBOARD, then BEGIN", gui, {"BEGIN"}, ""},
        {"YXBOARD, then YXNBEST", gui, {"YXNBEST 1"}, ""},
        {"TURN onto an occupied square", beforeTurn, {"TURN 6,3"}, "ERROR opponent's move [6,3]"},
        {"TURN off the board", beforeTurn, {"TURN 20,20"}, "ERROR bad coordinates"},
        {"TURN without coordinates", beforeTurn, {"TURN ABC"}, "ERROR bad coordinates"},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 300"}), Lines{"OK"}) << c.name;
        ASSERT_EQ(engine.exchange(c.setUp), Lines{}) << c.name;
        for (const std::string& line : c.search) engine.send(line);
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << c.name;
        EXPECT_EQ(*answer.move, ENGINE_FIVE) << c.name << ": answered " << moveText(*answer.move);
        EXPECT_EQ(lineStartingWith(answer.before, "ERROR"), c.error) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

// The Game's own position, as the board GUI commands that follow a block
// (a database query, a move request) read it.
TEST(EngineToMove, AfterEveryBoardBlockWhateverEndsIt) {
    initPatternTables();
    initComboTable();
    struct Case {
        const char* name;
        const char* lines;
        bool inputEnds;  // no DONE comes: the input ends after the lines
    } cases[] = {
        {"DONE", "2,3,2\n3,3,1\nDONE", false},
        {"a malformed line", "2,3,2\n3,3,1\n4,4", false},
        {"a line of neither side", "2,3,2\n3,3,1\n4,4,3", false},
        {"the end of the input", "2,3,2\n3,3,1", true},
        {"only the engine's stone", "7,7,1\nDONE", false},
    };
    for (const Case& c : cases) {
        Game game(InputSource::NONE);
        game.position->create(15, 15);
        injectLines(game, c.lines);
        if (c.inputEnds) endInput(*game.channel);
        readBoardBlock(game);
        EXPECT_EQ(game.position->sideToMove(), OWN) << c.name;
    }
}
