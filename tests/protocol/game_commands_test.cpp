// Game commands through the real engine: board sizes, coordinates, illegal
// moves with their board dump, board blocks, take-backs and the restricted side.
#include <gtest/gtest.h>

#include <memory>

#include "board/pattern_table.h"
#include "board/position.h"
#include "support/engine_process.h"
#include "support/protocol_session.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// The "DEBUG Dim" line of the dump that a second stone on 0,0 provokes; the
// stone is taken back afterwards. Needs 0,0 empty.
std::string dimensionLine(EngineProcess& engine) {
    // The first PLAY places a stone on 0,0, and the second is illegal, which provokes the board
    // dump holding the Dim line. TAKEBACK then removes the stone, so the board is as before. The
    // dump's Ply counts that extra stone, so an empty board reads Ply 1.
    const Lines replies = engine.exchange({"PLAY 0,0", "PLAY 0,0", "TAKEBACK 0,0"});
    return lineStartingWith(replies, "DEBUG Dim ");
}

// Builds the key independently of the engine, with the stones in the given order, so the hash
// printed in a dump can be compared exactly.
uint64_t keyOf(uint32_t width, uint32_t height, std::initializer_list<Move> stones) {
    initPatternTables();
    initComboTable();
    auto pos = std::make_unique<Position>();
    pos->create(width, height);
    for (Move m : stones) pos->doMove(m);
    return pos->key();
}

// The two header lines of a dump. The 5 x 5 dump below expects all 20 columns, so the header does
// not shrink with the board.
const std::string LETTERS = "DEBUG        a b c d e f g h i j k l m n o p q r s t";
const std::string DIGITS = "DEBUG        0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9";

}  // namespace

// Dim prints width then height (RECTSTART 15,20 gives 15, 20). After YXSWAP2STEP2, YXSHOWINFO or
// YXBLOCKRESET, START takes height first, so START 15 20 gives width 20, height 15. Outside that
// mode, START 15 20 reads only 15, while 15,20 is rejected.
TEST(BoardSize, StartAndRectStartAcceptSidesFrom5To20) {
    struct Case {
        const char* name;
        Lines send;
        Lines reply;
        const char* dimension;  // the board afterwards
    } cases[] = {
        {"START 4 is too small", {"START 4"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"START 21 is too large", {"START 21"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"START 5", {"START 5"}, {"OK"}, "DEBUG Dim 5, 5, Ply 1"},
        {"START 20", {"START 20"}, {"OK"}, "DEBUG Dim 20, 20, Ply 1"},
        {"START without a size", {"START"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"two sizes outside the GUI mode", {"START 15,20"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"START 15 20 outside the GUI mode reads one size", {"START 15 20"}, {"OK"}, "DEBUG Dim 15, 15, Ply 1"},
        {"no truncation to 32 bits", {"START 4294967311"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"a negative size", {"START -15"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"RECTSTART width then height", {"RECTSTART 15,20"}, {"OK"}, "DEBUG Dim 15, 20, Ply 1"},
        {"RECTSTART 5,6", {"RECTSTART 5,6"}, {"OK"}, "DEBUG Dim 5, 6, Ply 1"},
        {"RECTSTART one size", {"RECTSTART 15"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"RECTSTART side out of range", {"RECTSTART 4,20"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"RECTSTART with a blank", {"RECTSTART 15 20"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"GUI mode: height first", {"YXSWAP2STEP2", "START 15 20"}, {"OK"}, "DEBUG Dim 20, 15, Ply 1"},
        {"GUI mode: comma works too", {"YXSHOWINFO", "START 15,20"},
         {"MESSAGE INFO MAX_THREAD_NUM " + MOST_THREADS, "MESSAGE INFO MAX_HASH_SIZE 26", "OK"}, "DEBUG Dim 20, 15, Ply 1"},
        {"GUI mode: one size", {"YXBLOCKRESET", "START 9"}, {"OK"}, "DEBUG Dim 9, 9, Ply 1"},
        {"GUI mode: three sizes", {"YXBLOCKRESET", "START 9 9 9"}, {"ERROR size of the board"}, "DEBUG Dim 20, 20, Ply 1"},
        {"GUI mode survives START", {"YXBLOCKRESET", "START 9", "START 10 12"}, {"OK", "OK"}, "DEBUG Dim 12, 10, Ply 1"},
    };
    // A fresh engine for each case, so a rejected size leaves the 20 x 20 board the engine starts
    // with.
    for (const Case& c : cases) {
        EngineProcess engine;
        EXPECT_EQ(engine.exchange(c.send), c.reply) << c.name;
        EXPECT_EQ(dimensionLine(engine), c.dimension) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(Coordinates, OffBoardOrMalformedMovesAreBadCoordinates) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    // Sides are 0 to 14 on this board. 4294967303 is 2^32 + 7, which must not wrap to 7, and a
    // missing, extra or non-numeric part is rejected the same way.
    const char* bad[] = {"15,3", "3,15", "-1,3", "3,-1", "4294967303,7", "7,4294967303",
                         "99999999999999999999999,1", "7", "7,7,7", "X,7", "7;7", ""};
    for (const char* text : bad) {
        for (const char* command : {"PLAY ", "TAKEBACK ", "PONDER "})
            EXPECT_EQ(engine.exchange({command + std::string(text)}), Lines{"ERROR bad coordinates"})
                << command << text;
    }
    // The board is still empty: the first stone placed is the only one.
    EXPECT_EQ(dimensionLine(engine), "DEBUG Dim 15, 15, Ply 1");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Coordinates, TurnWithBadCoordinatesStillAnswersTheUnchangedPosition) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"INFO TIMEOUT_TURN 100"}), Lines{});
    // Each TURN is answered with a search despite the error line, so only engine stones are added.
    for (const char* text : {"20,3", "-1,0", "4294967303,7", "7", "a,b"}) {
        engine.send("TURN " + std::string(text));
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << text;
        ASSERT_FALSE(answer.before.empty()) << text;
        EXPECT_EQ(answer.before.front(), "ERROR bad coordinates") << text;
        EXPECT_TRUE(lineStartingWith(answer.before, "MESSAGE depth ") != "") << text;
    }
    // Only the engine's own five answers are on the board: no opponent stone slipped in.
    const Lines replies = engine.exchange({"PLAY 19,19", "PLAY 19,19"});
    // The second PLAY 19,19 dumps Ply 6: the five engine answers plus the first 19,19.
    EXPECT_EQ(lineStartingWith(replies, "DEBUG Dim "), "DEBUG Dim 20, 20, Ply 6");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(IllegalMove, OccupiedSquareGivesTheDebugLineTheExactDumpAndTheError) {
    EngineProcess engine;
    // The YXBOARD block adds the opponent's 3,1 to the engine's 0,0, so PLAY 3,1 lands on an
    // occupied square and the reply shows Ply 2 with X and O.
    const Lines replies = engine.exchange({"START 5", "PLAY 0,0", "YXBOARD", "3,1,2", "DONE", "PLAY 3,1"});
    const Lines expected = {
        "OK",
        "DEBUG make move [3,1] = 2048",
        "DEBUG Board CmdPut ERR, hash " +
            std::to_string(keyOf(5, 5, {squareOf(0, 0) | OWN, squareOf(3, 1) | OPPONENT})),
        "DEBUG Dim 5, 5, Ply 2",
        LETTERS,
        DIGITS,
        "DEBUG Row 0  X . . . .",
        "DEBUG Row 1  . . . O .",
        "DEBUG Row 2  . . . . .",
        "DEBUG Row 3  . . . . .",
        "DEBUG Row 4  . . . . .",
        "ERROR my move [3,1]",
    };
    EXPECT_EQ(replies, expected);
    EXPECT_EQ(engine.finish(), 0);
}

TEST(IllegalMove, TurnOnAnOccupiedSquareDumpsAndStillAnswers) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 100", "PLAY 7,7"}), Lines{"OK"});
    engine.send("TURN 7,7");
    const Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    // Layout of the lines before the answer: 0 the make-move line, 2 Dim, 3 and 4 the headers, 5
    // to 19 the fifteen rows, and 20 the error.
    ASSERT_GE(answer.before.size(), 4u + 15u + 3u);
    EXPECT_EQ(answer.before[0], "DEBUG make move [7,7] = 1024");
    EXPECT_EQ(answer.before[2], "DEBUG Dim 15, 15, Ply 1");
    for (int y = 0; y < 15; ++y) {
        const std::string& row = answer.before[5 + size_t(y)];
        const std::string head = "DEBUG Row " + std::to_string(y) + " ";
        ASSERT_TRUE(row.starts_with(head)) << row;
        // Each of the 15 columns takes a blank and a mark, 30 characters.
        EXPECT_EQ(row.size(), head.size() + 30) << row;
    }
    // A two-digit row number keeps the same blank after it as a one-digit one.
    EXPECT_EQ(answer.before[5 + 12].substr(0, 14), "DEBUG Row 12  ");
    EXPECT_EQ(answer.before[5 + 7], "DEBUG Row 7  . . . . . . . X . . . . . . .");
    EXPECT_EQ(answer.before[20], "ERROR opponent's move [7,7]");
    // The engine answers, but not on the square that was already taken.
    EXPECT_NE(*answer.move, (MovePoint{7, 7}));
    EXPECT_EQ(engine.finish(), 0);
}

TEST(IllegalMove, BoardBlockNumbersOffTheBoardAreCheckedAsWholeNumbers) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 5"}), Lines{"OK"});
    struct Case {
        const char* line;
        const char* debug;
        const char* error;
    } cases[] = {
        {"-1,3,1", "DEBUG check move [-1,3]", "ERROR my move [-1,3]"},
        {"3,-1,2", "DEBUG check move [3,-1]", "ERROR opponent's move [3,-1]"},
        {"5,0,1", "DEBUG check move [5,0]", "ERROR my move [5,0]"},
        {"4294967296,0,2", "DEBUG check move [4294967296,0]", "ERROR opponent's move [4294967296,0]"},
        {"0,-9223372036854775808,1", "DEBUG check move [0,-9223372036854775808]",
         "ERROR my move [0,-9223372036854775808]"},
    };
    for (const Case& c : cases) {
        const Lines replies = engine.exchange({"YXBOARD", c.line, "DONE"});
        // One check line, four lines ending with the headers (Dim at index 2), five rows and the
        // error. Ply 0 here because, unlike dimensionLine, no stone is placed first.
        ASSERT_EQ(replies.size(), 1u + 4u + 5u + 1u) << c.line;
        EXPECT_EQ(replies.front(), c.debug);
        EXPECT_EQ(replies[2], "DEBUG Dim 5, 5, Ply 0");
        EXPECT_EQ(replies.back(), c.error);
    }
    EXPECT_EQ(engine.finish(), 0);
}

// A malformed stone line prints one error and ends the block; the lines after it, DONE included,
// are answered as ordinary commands. An owner of 3, or 0 after a stone, ends the block with no
// error. Any line containing DONE, in any case, closes it, so the following ABOUT is answered
// normally.
TEST(BoardBlock, MalformedLinesEndTheBlockAndTheRestIsReadAsCommands) {
    struct Case {
        const char* name;
        Lines send;
        Lines reply;
    } cases[] = {
        {"two numbers", {"YXBOARD", "7,7", "8,8,1", "DONE"},
         {"ERROR x,y,who or DONE expected after BOARD", "UNKNOWN 8,8,1", "UNKNOWN DONE"}},
        {"four numbers", {"YXBOARD", "1,1,1,1", "DONE"},
         {"ERROR x,y,who or DONE expected after BOARD", "UNKNOWN DONE"}},
        {"text", {"YXBOARD", "hello", "DONE"}, {"ERROR x,y,who or DONE expected after BOARD", "UNKNOWN DONE"}},
        {"who 3 ends the block silently", {"YXBOARD", "7,7,3", "8,8,1", "DONE"}, {"UNKNOWN 8,8,1", "UNKNOWN DONE"}},
        {"who 0 after a stone", {"YXBOARD", "1,1,1", "7,7,0", "DONE"}, {"UNKNOWN DONE"}},
        {"DONE anywhere in the line", {"YXBOARD", "1,1,1", "xxdonexx", "ABOUT"},
         {"name=\"Vostrel\", version=\"1.0.5-master-b31f0c96\", variant=\"Brisko\", rule=\"Renju\", "
          "author=\"Quorvin Taleb\", country=\"QZ\""}},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        EXPECT_EQ(engine.exchange(c.send), c.reply) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

// A double three at 7,7 of the stones 5,7 6,7 7,5 7,6 is forbidden only when
// their owner is the restricted side.
TEST(RestrictedSide, ComesFromTheFirstStoneOfTheGame) {
    struct Case {
        const char* name;
        Lines send;
        const char* forbid;
    } cases[] = {
        {"BOARD block opened by the opponent", {"YXBOARD", "5,7,2", "6,7,2", "7,5,2", "7,6,2", "DONE"}, "FORBID 0707."},
        {"BOARD block opened by the engine", {"YXBOARD", "5,7,1", "6,7,1", "7,5,1", "7,6,1", "DONE"}, "FORBID 0707."},
        {"the engine opened, the shape is the opponent's",
         {"YXBOARD", "0,0,1", "5,7,2", "6,7,2", "7,5,2", "7,6,2", "DONE"}, "FORBID ."},
        {"an empty block makes the engine restricted",
         {"YXBOARD", "5,7,2", "6,7,2", "7,5,2", "7,6,2", "DONE", "YXBOARD", "DONE"}, "FORBID ."},
        {"a later block changes the side of stones already there",
         {"YXBOARD", "5,7,2", "6,7,2", "7,5,2", "7,6,2", "DONE", "YXBOARD", "0,0,1", "DONE"}, "FORBID ."},
        {"empty board", {"YXBOARD", "DONE"}, "FORBID ."},
        {"two forbidden points in order",
         {"YXBOARD", "10,10,1", "10,11,1", "8,12,1", "9,12,1", "5,5,1", "6,5,1", "7,3,1", "7,4,1", "DONE"},
         "FORBID 07051012."},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
        // Setting up a board block produces no reply.
        EXPECT_EQ(engine.exchange(c.send), Lines{}) << c.name;
        EXPECT_EQ(engine.exchange({"YXSHOWFORBID"}), Lines{c.forbid}) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

// A TURN on an empty board places the opponent's stone first, making the opponent restricted. Each
// engine answer is taken back, so only the opponent's four stones remain to form the double three.
// After the board is emptied, PLAY places the engine's stones first, so the engine becomes
// restricted and its own shape is forbidden at 7,7.
TEST(RestrictedSide, TurnOnAnEmptyBoardMakesTheOpponentRestrictedAndPlayTheEngine) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 50"}), Lines{"OK"});
    // The opponent's shape, each engine answer taken back at once.
    for (const char* stone : {"5,7", "6,7", "7,5", "7,6"}) {
        engine.send(std::string("TURN ") + stone);
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << stone;
        ASSERT_EQ(engine.exchange({"TAKEBACK " + moveText(*answer.move)}), Lines{"OK"});
    }
    EXPECT_EQ(engine.exchange({"YXSHOWFORBID"}), Lines{"FORBID 0707."});

    // Empty the board again; the engine's stone now opens the game.
    EXPECT_EQ(engine.exchange({"TAKEBACK 7,6", "TAKEBACK 7,5", "TAKEBACK 6,7", "TAKEBACK 5,7"}),
              (Lines{"OK", "OK", "OK", "OK"}));
    EXPECT_EQ(engine.exchange({"PLAY 5,7", "PLAY 6,7", "PLAY 7,5", "PLAY 7,6", "YXSHOWFORBID"}),
              Lines{"FORBID 0707."});
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Takeback, OnlyTheLastMoveComesOff) {
    EngineProcess engine;
    const Lines replies = engine.exchange({
        "START 15", "PLAY 1,1", "PLAY 2,2",
        "TAKEBACK 1,1",   // not the last move
        "TAKEBACK 3,3",   // empty
        "TAKEBACK 2,2", "TAKEBACK 1,1",
        "TAKEBACK 1,1",   // the board is empty now
        "TAKEBACK 15,1",
    });
    // Taking back a stone that is not the last one, an empty square, or anything on an empty board
    // fails; off-board coordinates give the coordinate error first.
    const Lines expected = {
        "OK", "ERROR takeback move [1,1]", "ERROR takeback move [3,3]", "OK", "OK",
        "ERROR takeback move [1,1]", "ERROR bad coordinates",
    };
    EXPECT_EQ(replies, expected);
    // Ply 1 is only dimensionLine's own stone, so the board is empty again.
    EXPECT_EQ(dimensionLine(engine), "DEBUG Dim 15, 15, Ply 1");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(GameCommands, RestartEmptiesTheBoardOfTheSameSize) {
    EngineProcess engine;
    // RESTART sends no reply, and the 9 x 7 size stays.
    EXPECT_EQ(engine.exchange({"RECTSTART 9,7", "PLAY 1,1", "PLAY 2,2", "RESTART"}), (Lines{"OK", "OK"}));
    EXPECT_EQ(dimensionLine(engine), "DEBUG Dim 9, 7, Ply 1");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(GameCommands, BoardOpensOrContinuesAGameAndAnswers) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 100"}), Lines{"OK"});
    // An empty block: the engine moves first, in the centre.
    for (const char* line : {"BOARD", "DONE"}) engine.send(line);
    Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    EXPECT_EQ(*answer.move, (MovePoint{7, 7}));

    // Without START the block adds to the stones already there.
    for (const char* line : {"BOARD", "7,7,2", "3,3,2", "DONE"}) engine.send(line);
    answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    // 7,7 already holds the engine's first answer, so the block's opponent stone there dumps the
    // board with Ply 1 and an error, and a search still answers.
    EXPECT_EQ(answer.before.front(), "DEBUG make move [7,7] = 1024");
    EXPECT_EQ(lineStartingWith(answer.before, "ERROR "), "ERROR opponent's move [7,7]");
    EXPECT_EQ(lineStartingWith(answer.before, "DEBUG Dim "), "DEBUG Dim 15, 15, Ply 1");

    const Lines replies = engine.exchange({"PLAY 3,3"});
    EXPECT_EQ(lineStartingWith(replies, "DEBUG make move "), "DEBUG make move [3,3] = 2048");
    // Ply 3 counts the first answer, the block's 3,3 and the second answer, so the block went on
    // past the stone it rejected.
    EXPECT_EQ(lineStartingWith(replies, "DEBUG Dim "), "DEBUG Dim 15, 15, Ply 3");
    EXPECT_EQ(engine.finish(), 0);
}
