/*
 * Tests the input queue and the command loop that reads from it. Lines enter a game's channel
 * either from a stream through readInputLines or as text through injectLines. nextLine and
 * nextQueuedLine pop them trimmed and upper-cased, waiting while the queue is empty, and return
 * nothing once endInput has been called and the queue is drained. runLoop and dispatchLine take
 * those lines and answer on standard output, which the tests capture, and the game's searching and
 * pondering flags decide which commands are refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "protocol/command_loop.h"
#include "protocol/command_queue.h"
#include "protocol/reply.h"

using namespace vostrel;

namespace {

// Returns only once the input has been ended, since nextLine otherwise waits for more lines.
std::vector<std::string> drainLines(Game& game) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = nextLine(game)) lines.push_back(*line);
    return lines;
}

// Dispatches the line as the loop gets it: trimmed and upper-cased by the queue.
bool dispatchQueued(Game& game, std::string_view line) {
    injectLines(game, line);
    // The unchecked dereference holds because injectLines queues at least one line, even for empty
    // text.
    return dispatchLine(game, *nextLine(game));
}

}  // namespace

// Reading stops right after a line that is exactly "end" in any case, and that line is queued as
// END. With any blank or carriage return around it, the line is an ordinary one and reading goes
// on. Whatever follows the stop line is left in the stream.
TEST(InputReader, QueuesUpperCasedLinesUntilABareEnd) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> queued;
        std::string leftUnread;
    } cases[] = {
        {"END stops reading", "about\nend\nTURN 1,1\n", {"ABOUT", "END"}, "TURN 1,1\n"},
        {"END with blanks does not", "End \nabout\n", {"END", "ABOUT"}, ""},
        {"nor with a leading blank", " end\nabout\n", {"END", "ABOUT"}, ""},
        {"nor with a carriage return", "end\r\nabout\n", {"END", "ABOUT"}, ""},
        {"ENDX does not", "endx\nabout", {"ENDX", "ABOUT"}, ""},
        {"blank lines are queued", "\n \n", {"", ""}, ""},
        {"nothing", "", {}, ""},
    };
    for (const Case& c : cases) {
        Game game(InputSource::NONE);
        std::istringstream input(c.input);
        readInputLines(*game.channel, input);
        EXPECT_EQ(drainLines(game), c.queued) << c.name;
        // Collects the bytes still in the stream to show where the reader stopped.
        std::string rest(std::istreambuf_iterator<char>(input), {});
        EXPECT_EQ(rest, c.leftUnread) << c.name;
    }
}

// The line after YXSETDATABASE is a path, so nextQueuedLine also hands back its original spelling,
// and the blank inside it survives in both forms.
TEST(InputReader, KeepsTheOriginalCase) {
    Game game(InputSource::NONE);
    std::istringstream input("yxsetdatabase\n/data/My Games.db\n");
    readInputLines(*game.channel, input);
    EXPECT_EQ(nextLine(game), "YXSETDATABASE");
    const std::optional<QueuedLine> path = nextQueuedLine(game);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text, "/DATA/MY GAMES.DB");
    EXPECT_EQ(path->original, "/data/My Games.db");
}

// Text is split at each line feed, and the piece after the last one is queued too. So a trailing
// line feed adds an empty line, and empty text yields one empty line.
TEST(InjectLines, SplitsTrimsAndUpperCasesInOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line without a line feed", "info pondering 1", {"INFO PONDERING 1"}},
        {"several lines", "a\n  b  \nc", {"A", "B", "C"}},
        {"the piece after the last line feed counts", "ponder 7,8\n", {"PONDER 7,8", ""}},
        {"empty text is one empty line", "", {""}},
        {"carriage returns are trimmed", "x\r\ny\r", {"X", "Y"}},
    };
    for (const Case& c : cases) {
        Game game(InputSource::NONE);
        injectLines(game, c.text);
        endInput(*game.channel);
        EXPECT_EQ(drainLines(game), c.lines) << c.name;
    }
}

TEST(NextQueuedLine, KeepsTheOriginalTextBesideTheUpperCasedOne) {
    Game game(InputSource::NONE);
    // The original text is trimmed like the upper-cased one but keeps its case.
    injectLines(game, "  /home/Me/Positions.db \n");
    const std::optional<QueuedLine> line = nextQueuedLine(game);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "/HOME/ME/POSITIONS.DB");
    EXPECT_EQ(line->original, "/home/Me/Positions.db");
}

TEST(NextLine, EndOfInputIsReportedAfterTheQueuedLinesAndStaysReported) {
    Game game(InputSource::NONE);
    injectLines(game, "ABOUT");
    endInput(*game.channel);
    EXPECT_EQ(nextLine(game), "ABOUT");
    EXPECT_EQ(nextLine(game), std::nullopt);
    EXPECT_EQ(nextLine(game), std::nullopt);
}

// The producer sleeps before each step, so nextLine is most likely already waiting when the line
// arrives and again when the input ends.
TEST(NextLine, WaitsForALineFromAnotherThread) {
    Game game(InputSource::NONE);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        injectLines(game, "turn 1,2");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        endInput(*game.channel);
    });
    EXPECT_EQ(nextLine(game), "TURN 1,2");
    EXPECT_EQ(nextLine(game), std::nullopt);
    producer.join();
}

// END stops the loop before ABOUT is read, so ABOUT stays queued. EVAL writes nothing here, and
// ponderAllowed is false afterwards.
TEST(RunLoop, StopsAtEndAndLeavesLaterLinesUnread) {
    Game game(InputSource::NONE);
    injectLines(game, "EVAL\nEND\nABOUT");
    testing::internal::CaptureStdout();
    runLoop(game);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(game.ponderAllowed);
    EXPECT_EQ(nextLine(game), "ABOUT");
}

// Running out of input ends the loop like END, after the queued ABOUT has been answered.
TEST(RunLoop, EndOfInputActsAsEnd) {
    Game game(InputSource::NONE);
    injectLines(game, "about");
    endInput(*game.channel);
    testing::internal::CaptureStdout();
    runLoop(game);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), identificationLine() + "\n");
    EXPECT_FALSE(game.ponderAllowed);
}

// While searching and not pondering, only YXSTOP, YXQUERYDATABASEALL and END get through. Anything
// else, including empty and unknown lines, is answered with the whole upper-cased line inside the
// refusal message, so an empty line leaves two blanks together. While pondering, lines are handled
// as when idle. Only END makes dispatch return false.
TEST(DispatchLine, SearchModeGate) {
    const std::string refusedInfo = "MESSAGE : BAD COMMAND INFO TIMEOUT_TURN 500 IN SEARCH MODE\n";
    struct Case {
        const char* name;
        bool searching, pondering;
        const char* line;
        std::string output;
        bool goesOn;
    } cases[] = {
        {"idle: ABOUT answers", false, false, "ABOUT", identificationLine() + "\n", true},
        {"idle: unknown line", false, false, "  hello  ", "UNKNOWN HELLO\n", true},
        {"idle: empty line", false, false, "", "UNKNOWN \n", true},
        {"idle: END ends", false, false, "end", "", false},
        {"thinking: INFO refused whole", true, false, "info timeout_turn 500", refusedInfo, true},
        {"thinking: ABOUT refused", true, false, "ABOUT", "MESSAGE : BAD COMMAND ABOUT IN SEARCH MODE\n", true},
        {"thinking: unknown refused", true, false, "foo", "MESSAGE : BAD COMMAND FOO IN SEARCH MODE\n", true},
        {"thinking: empty line refused", true, false, "", "MESSAGE : BAD COMMAND  IN SEARCH MODE\n", true},
        {"thinking: YXBLOCKRESET refused", true, false, "YXBLOCKRESET",
         "MESSAGE : BAD COMMAND YXBLOCKRESET IN SEARCH MODE\n", true},
        {"thinking: YXSTOP passes", true, false, "yxstop", "", true},
        {"thinking: YXQUERYDATABASEALL passes", true, false, "YXQUERYDATABASEALL", "", true},
        {"thinking: END passes and ends", true, false, "END", "", false},
        {"pondering: ABOUT passes", true, true, "ABOUT", identificationLine() + "\n", true},
        {"pondering: unknown passes", true, true, "foo", "UNKNOWN FOO\n", true},
    };
    for (const Case& c : cases) {
        Game game(InputSource::NONE);
        endInput(*game.channel);  // a command that reads a block finds no more lines
        game.searching = c.searching;
        game.pondering = c.pondering;
        testing::internal::CaptureStdout();
        const bool goesOn = dispatchQueued(game, c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.name;
        EXPECT_EQ(goesOn, c.goesOn) << c.name;
    }
}

// The YX commands tried here switch yxMode on when they are dispatched. An unknown look-alike does
// not, and neither does a YX command refused in search mode.
TEST(DispatchLine, YxCommandsSwitchTheGuiNotationOn) {
    struct Case {
        const char* line;
        bool searching;
        bool yxMode;
    } cases[] = {
        {"YXHASHCLEAR", false, true}, {"yxswap2step2", false, true}, {"YXSHOWINFO", false, true},
        {"ABOUT", false, false},      {"YXBLOCKX", false, false},     {"YXBOARD", true, false},  // refused first
    };
    for (const Case& c : cases) {
        Game game(InputSource::NONE);
        game.searching = c.searching;
        testing::internal::CaptureStdout();
        dispatchQueued(game, c.line);
        // The replies are captured only to keep them off the test output.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(game.yxMode, c.yxMode) << c.line;
    }
}

// While pondering, an INFO line is applied silently and the ponder move stays set. Any other line,
// even an unknown one, is answered and leaves ponderMove at NO_MOVE.
TEST(DispatchLine, WhilePonderingOnlyInfoLeavesThePonderSearchAlone) {
    struct Case {
        const char* line;
        std::string output;
        bool keepsPonderMove;
    } cases[] = {
        {"INFO TIMEOUT_TURN 500", "", true},
        {"ABOUT", identificationLine() + "\n", false},
        {"foo", "UNKNOWN FOO\n", false},
    };
    for (const Case& c : cases) {
        Game game(InputSource::NONE);
        game.searching = true;
        game.pondering = true;
        // Any value other than NO_MOVE will do, since the check only asks whether it was cleared.
        game.ponderMove = squareOf(8, 8) | OPPONENT;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(dispatchQueued(game, c.line)) << c.line;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.line;
        EXPECT_EQ(game.ponderMove != NO_MOVE, c.keepsPonderMove) << c.line;
    }
}
