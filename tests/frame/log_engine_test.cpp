// What the real engine writes to its log, and where: nothing and no folder
// until there is an entry; game events at INFO; the protocol at DEBUG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/engine_process.h"
#include "support/protocol_session.h"

using namespace vostrel::test;
namespace fs = std::filesystem;

namespace {

// The one log file under `dir`/log, as lines; empty when there is none.
Lines logLinesIn(const fs::path& dir) {
    Lines lines;
    // Without a log folder no entry was ever written, so the result is empty.
    if (!fs::is_directory(dir / "log")) return lines;
    // Every file in the folder is read in directory order, so two files would run together.
    for (const fs::directory_entry& file : fs::directory_iterator(dir / "log")) {
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
}

// The entries of one label ("INFO  ", "DEBUG ", ...) without their time stamp
// and label; every entry must carry "<date>T<time>.<ms> [<label>]: ".
Lines entriesOf(const Lines& log, std::string_view label) {
    // The label group takes exactly six characters, so callers pass labels padded with spaces,
    // such as "INFO  ".
    static const std::regex ENTRY(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \[(.{6})\]: (.*))");
    Lines entries;
    for (const std::string& line : log) {
        std::smatch match;
        // A line that fails the pattern fails the test; its match is then empty, so the size check
        // below skips it.
        EXPECT_TRUE(std::regex_match(line, match, ENTRY)) << line;
        if (match.size() == 3 && match[1].str() == label) entries.push_back(match[2]);
    }
    return entries;
}

bool anyContains(const Lines& lines, std::string_view text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A short game with one refused move; returns everything the engine wrote.
struct Session {
    Lines sent;
    Lines received;
    MovePoint answer;
};

Session playShortGame(EngineProcess& engine) {
    Session s;
    // 99,99 lies off the 15 x 15 board, and the INFO test expects an ERROR bad coordinates line
    // among the replies.
    s.sent = {"START 15", "INFO TIMEOUT_TURN 100", "TURN 99,99"};
    // The first two commands go through exchange, which adds a sync line; the third is sent alone
    // so that readAnswer collects what comes before the move.
    s.received = engine.exchange({s.sent[0], s.sent[1]});
    engine.send(s.sent[2]);
    const Answer answer = readAnswer(engine);
    EXPECT_TRUE(answer.move);
    // Lines written before the move come first, then the move's own text, so received keeps the
    // engine's order.
    s.received.insert(s.received.end(), answer.before.begin(), answer.before.end());
    if (answer.move) {
        s.answer = *answer.move;
        s.received.push_back(moveText(*answer.move));
    }
    EXPECT_EQ(engine.finish(), 0);
    return s;
}

}  // namespace

// None of these cases gives the log an entry: the commands carry no game event, or ERROR level
// drops the game's INFO entries. So the working folder must stay empty, with no log folder made.
TEST(EngineLog, NoEntryMakesNoFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Lines send;
    } cases[] = {
        {"start and end", {}, {}},
        {"commands without game events", {}, {"ABOUT", "HELLO", "INFO TIMEOUT_TURN 100", "YXSHOWFORBID"}},
        {"a game at ERROR level", {"error"}, {"START 15", "INFO TIMEOUT_TURN 50", "BEGIN"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        EngineProcess engine({.args = c.args, .workingDirectory = dir.path()});
        engine.exchange(c.send);
        EXPECT_EQ(engine.finish(), 0) << c.name;
        EXPECT_TRUE(fs::is_empty(dir.path())) << c.name;
    }
}

TEST(EngineLog, InfoHasTheGameEventsTheAnswersAndTheErrors) {
    TempDir dir;
    EngineProcess engine({.workingDirectory = dir.path()});
    const Session s = playShortGame(engine);
    ASSERT_TRUE(anyContains(s.received, "ERROR bad coordinates"));
    const Lines log = logLinesIn(dir.path());
    const Lines info = entriesOf(log, "INFO  ");
    // Only the new game and the answer are INFO entries; the bad coordinates appear once under
    // ERROR, and the default level writes nothing at DEBUG.
    ASSERT_EQ(info.size(), 2u) << log.size();
    EXPECT_TRUE(info[0].ends_with("new game on a 15x15 board")) << info[0];
    // "answer x,y depth d ev e nodes n time t ms", the move the engine wrote.
    const std::regex ANSWER(".*\\(\\): answer " + moveText(s.answer) +
                            " depth \\d+ ev [-+M0-9]+ nodes \\d+ time \\d+ ms");
    // The entry starts with a name followed by "(): "; ev admits signs, digits and M.
    EXPECT_TRUE(std::regex_match(info[1], ANSWER)) << info[1];
    EXPECT_EQ(entriesOf(log, "ERROR "), Lines{"out ERROR bad coordinates"});
    EXPECT_EQ(entriesOf(log, "DEBUG "), Lines{});
}

TEST(EngineLog, DebugAndTraceHaveEveryProtocolLineInAndOut) {
    // The level is matched without regard to case, and trace also writes the DEBUG entries.
    for (const char* level : {"DEBUG", "trace"}) {
        TempDir dir;
        EngineProcess engine({.args = {level}, .workingDirectory = dir.path()});
        const Session s = playShortGame(engine);
        const Lines debug = entriesOf(logLinesIn(dir.path()), "DEBUG ");
        Lines in, out;
        for (const std::string& entry : debug) {
            if (entry.starts_with("in ")) in.push_back(entry.substr(3));
            if (entry.starts_with("out ")) out.push_back(entry.substr(4));
        }
        // exchange()'s sync line is input like any other.
        Lines sent = s.sent;
        // exchange sends its sync line after the first two commands, so it is the third input.
        sent.insert(sent.begin() + 2, std::string(SYNC_LINE));
        EXPECT_EQ(in, sent) << level;
        Lines written;
        for (const std::string& line : s.received)
            if (!line.starts_with("ERROR")) written.push_back(line);
        // ERROR replies are logged under ERROR, not DEBUG. The reply to the sync line, which
        // exchange leaves out of what it returns, is logged second, after the first reply.
        written.insert(written.begin() + 1, "UNKNOWN " + std::string(SYNC_LINE));
        EXPECT_EQ(out, written) << level;
    }
}

// A file named log keeps the folder from being made. The blocked engine must still answer exactly
// as the one in a plain folder, write nothing on standard error and leave the file in place, while
// the reference engine does log.
TEST(EngineLog, AFolderThatCannotBeMadeCostsNothing) {
    TempDir dir;
    std::ofstream(dir.path() / "log") << "a file where the folder would go\n";
    TempDir reference;
    EngineProcess blocked({.args = {"debug"}, .workingDirectory = dir.path()});
    EngineProcess plain({.args = {"debug"}, .workingDirectory = reference.path()});
    const Lines session = {"ABOUT", "START 15", "PLAY 99,99", "PLAY 7,7", "YXSHOWFORBID"};
    const Lines expected = plain.exchange(session);
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(blocked.exchange(session), expected);
    for (EngineProcess* engine : {&blocked, &plain}) {
        EXPECT_EQ(engine->finish(), 0);
        EXPECT_EQ(engine->remainingOutput(), "");
        EXPECT_EQ(engine->errorOutput(), "");
    }
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "log"));
    EXPECT_FALSE(logLinesIn(reference.path()).empty());
}
