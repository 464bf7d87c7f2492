// The command loop seen from outside: the real binary over pipes.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_process.h"
#include "protocol/reply.h"
#include "support/timing.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// How soon the engine must end once its input has ended, counted from a moment
// when start-up (table building included) is over.
constexpr Milliseconds EXIT_DEADLINE = EXIT_TIME;

// Returns once the engine has finished starting and reads its input.
void waitUntilReady(EngineProcess& engine) { ASSERT_EQ(engine.exchange({}), Lines{}); }

const std::string& about() { return identificationLine(); }

}  // namespace

TEST(EngineLoop, RepliesToLines) {
    struct Case {
        const char* name;
        Lines send;
        Lines expect;
    } cases[] = {
        {"ABOUT", {"ABOUT"}, {about()}},
        {"ABOUT twice gives the same line", {"ABOUT", "ABOUT"}, {about(), about()}},
        {"lower case and blanks", {"  about\t"}, {about()}},
        {"carriage return line end", {"ABOUT\r"}, {about()}},
        {"arguments after ABOUT are ignored", {"ABOUT 1 2"}, {about()}},
        {"empty line", {""}, {"UNKNOWN "}},
        {"blanks only", {" \t "}, {"UNKNOWN "}},
        {"unknown words are upper-cased and trimmed", {"  hello World  "}, {"UNKNOWN HELLO WORLD"}},
        {"STARTX is not START", {"STARTX"}, {"UNKNOWN STARTX"}},
        {"ABOUTX is not ABOUT", {"aboutx"}, {"UNKNOWN ABOUTX"}},
        {"ENDX is not END and the loop goes on", {"ENDX", "ABOUT"}, {"UNKNOWN ENDX", about()}},
        {"YXBLOCK followed by letters", {"YXBLOCKFOO"}, {"UNKNOWN YXBLOCKFOO"}},
        {"yxblockreset in lower case is a command", {"yxblockreset"}, {}},
        {"YXBLOCKRESET followed by letters", {"YXBLOCKRESETX"}, {"UNKNOWN YXBLOCKRESETX"}},
        {"EVAL and PARAMS write nothing", {"EVAL", "PARAMS 1 2 3", "eval"}, {}},
        {"YXSWAP2STEP2 writes nothing", {"YXSWAP2STEP2"}, {}},
        {"replies come in order", {"x", "ABOUT", "y"}, {"UNKNOWN X", about(), "UNKNOWN Y"}},
    };
    // One engine for the whole table: none of these lines changes any state.
    EngineProcess engine;
    for (const Case& c : cases) EXPECT_EQ(engine.exchange(c.send), c.expect) << c.name;
    EXPECT_EQ(engine.finish(), 0);
}

TEST(EngineLoop, AboutThenEndPrintsOnlyTheIdentification) {
    EngineProcess engine;
    engine.sendRaw("ABOUT\nEND\n");
    EXPECT_EQ(engine.readLine(), about());
    EXPECT_EQ(engine.waitExit(EXIT_DEADLINE), 0);
    EXPECT_EQ(engine.remainingOutput(), "");
    EXPECT_EQ(engine.errorOutput(), "");
}

TEST(EngineLoop, LinesAfterEndAreNeverRead) {
    EngineProcess engine;
    waitUntilReady(engine);
    engine.sendRaw("end\nABOUT\n");  // stdin stays open: END alone must end the engine
    EXPECT_EQ(engine.waitExit(EXIT_DEADLINE), 0);
    EXPECT_EQ(engine.remainingOutput(), "");
}

TEST(EngineLoop, EndWithBlanksEndsTheLoopWhileInputStaysOpen) {
    // "END " does not stop the reader, which is still waiting for input when the engine ends.
    EngineProcess engine;
    waitUntilReady(engine);
    engine.send("END ");
    EXPECT_EQ(engine.waitExit(EXIT_DEADLINE), 0);
}

TEST(EngineLoop, EndOfInputEndsTheEngineLikeEnd) {
    struct Case {
        const char* name;
        std::string input;
        Lines expect;
    } cases[] = {
        {"no further input", "", {}},
        {"after a command", "ABOUT\n", {about()}},
        {"last line without a line feed", "ABOUT", {about()}},
        {"after several lines", "x\nABOUT\n\n", {"UNKNOWN X", about(), "UNKNOWN "}},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        waitUntilReady(engine);
        engine.sendRaw(c.input);
        EXPECT_EQ(engine.finish(EXIT_DEADLINE), 0) << c.name;
        Lines lines;
        while (std::optional<std::string> line = engine.readLine(0ms)) lines.push_back(*line);
        EXPECT_EQ(lines, c.expect) << c.name;
        EXPECT_EQ(engine.remainingOutput(), "") << c.name;
    }
}

TEST(EngineStartup, InputClosedBeforeStartUpEndsTheEngine) {
    EngineProcess engine;
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(engine.remainingOutput(), "");
}

TEST(EngineStartup, LeavesTheWorkingDirectoryAloneWhenNothingIsLogged) {
    TempDir dir;
    EngineProcess engine({.workingDirectory = dir.path()});
    EXPECT_EQ(engine.exchange({"ABOUT"}), Lines{about()});
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(EngineStartup, CommandLineOptionsLeaveTheProtocolAlone) {
    // A word the engine does not act on is named on standard error, never on
    // the protocol's output.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* errorOutput;
    } cases[] = {
        {"lower-case options with values", {"threads", "4", "multipv", "3", "debug"}, ""},
        {"unknown option between known ones", {"THREADS", "2", "FOO", "MULTIPV", "2"},
         "FOO: unknown option or missing value, ignored\n"},
        {"option without its value at the end", {"error", "MULTIPV"},
         "MULTIPV: unknown option or missing value, ignored\n"},
        {"pondering", {"PONDERING"}, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        EngineProcess engine({.args = c.args, .workingDirectory = dir.path()});
        EXPECT_EQ(engine.exchange({"ABOUT", "x"}), (Lines{about(), "UNKNOWN X"})) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
        EXPECT_EQ(engine.errorOutput(), c.errorOutput) << c.name;
    }
}
