// The position database seen from outside: the real binary over pipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "database/position_database.h"
#include "support/engine_process.h"
#include "support/protocol_session.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

constexpr uint32_t SIDE = 15;
const std::string REFRESH = "MESSAGE DATABASE REFRESH";
const std::string DONE = "MESSAGE DATABASE DONE";

Move stone(uint32_t x, uint32_t y) { return squareOf(x, y); }

// Writes a database file with the given positions (moves in playing order).
struct StoredPosition {
    std::vector<Move> moves;
    uint8_t label;
    int16_t value;
    uint16_t depth;
};
void writeDatabase(const std::filesystem::path& file, const std::vector<StoredPosition>& positions) {
    PositionDatabase database;
    database.open(file.string());
    for (const StoredPosition& p : positions) {
        DatabaseRecord record = PositionDatabase::makeKey(p.moves, SIDE, SIDE);
        PositionDatabase::setLabel(record, p.label);
        PositionDatabase::setValue(record, p.value);
        PositionDatabase::setDepth(record, p.depth);
        database.merge(record);
    }
    ASSERT_TRUE(database.save());
}

size_t recordCount(const std::filesystem::path& file) {
    PositionDatabase database;
    EXPECT_TRUE(database.open(file.string())) << file;
    return database.count();
}

// The engine's answer to a move request as "x,y", or NO_REPLY.
std::string awaitAnswer(EngineProcess& engine) {
    const Answer answer = readAnswer(engine);
    return answer.move ? moveText(*answer.move) : std::string(NO_REPLY);
}

// One opponent stone in the centre of a 15 x 15 board; the engine's side is to move.
const Lines CENTRE_STONE = {"START 15", "YXBOARD", "7,7,2", "DONE"};

// The four diagonal neighbours of the centre stone lead to mirror images of one position.
const std::vector<Move> DIAGONAL = {stone(7, 7), stone(8, 8)};
const std::vector<Move> BESIDE = {stone(7, 7), stone(7, 8)};

Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(DatabaseQuery, AnswersDependOnUseAndOnAnOpenDatabase) {
    TempDir dir;
    writeDatabase(dir.path() / "game.db", {{DIAGONAL, 255, -30, 5}});
    const Lines query = {"YXQUERYDATABASEALL", "7,7", "DONE"};
    struct Case {
        const char* name;
        Lines send;
        Lines expect;
    } cases[] = {
        {"not in use: the block is read and nothing written", concat(CENTRE_STONE, query), {"OK"}},
        {"in use without a database", concat(concat(CENTRE_STONE, {"INFO USEDATABASE 1"}), query),
         {"OK", REFRESH, DONE}},
        {"not in use with a database", concat(concat(CENTRE_STONE, {"YXSETDATABASE", "game.db"}), query), {"OK"}},
        {"the DONE line may carry other text", {"INFO USEDATABASE 1", "YXQUERYDATABASEALL", "xxDONExx"}, {REFRESH, DONE}},
        {"malformed line: error, and the rest are commands",
         {"INFO USEDATABASE 1", "YXQUERYDATABASEALL", "7,7", "7", "8,8", "DONE"},
         {"ERROR x,y or DONE expected after YXQUERYDATABASEALL", "UNKNOWN 8,8", "UNKNOWN DONE"}},
        {"three numbers are malformed too",
         {"YXQUERYDATABASEALL", "7,7,1", "DONE"},
         {"ERROR x,y or DONE expected after YXQUERYDATABASEALL", "UNKNOWN DONE"}},
        {"huge numbers are no coordinates but no fault either",
         {"INFO USEDATABASE 1", "YXQUERYDATABASEALL", "99999999999999999999,-99999999999999999999", "4294967303,-1",
          "DONE"},
         {REFRESH, DONE}},
    };
    for (const Case& c : cases) {
        EngineProcess engine({.workingDirectory = dir.path()});
        EXPECT_EQ(engine.exchange(c.send), c.expect) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(DatabaseQuery, OneLinePerCandidateWithAStoredDepth) {
    TempDir dir;
    writeDatabase(dir.path() / "game.db", {
                                              {DIAGONAL, 255, -30, 5},
                                              {BESIDE, 119, 31000, 0},  // depth 0: not shown
                                              {{stone(7, 7), stone(9, 9)}, 108, -31900, 12},
                                          });
    EngineProcess engine({.workingDirectory = dir.path()});
    EXPECT_EQ(engine.exchange(concat(CENTRE_STONE, {"YXSETDATABASE", "game.db", "INFO USEDATABASE 1"})), Lines{"OK"});
    Lines replies = engine.exchange({"YXQUERYDATABASEALL", "7,7", "DONE"});
    ASSERT_GE(replies.size(), 2u);
    EXPECT_EQ(replies.front(), REFRESH);
    EXPECT_EQ(replies.back(), DONE);
    const std::set<std::string> lines(replies.begin() + 1, replies.end() - 1);
    EXPECT_EQ(lines.size(), replies.size() - 2) << "each candidate once";
    // The candidates around a lone stone include its eight neighbours; the four
    // diagonal ones share one record (mirror images), the straight ones show
    // nothing (depth 0). Squares two away on the diagonal may be candidates too.
    for (const char* expected : {"MESSAGE DATABASE 8 8 255 -30 5", "MESSAGE DATABASE 6 6 255 -30 5",
                                 "MESSAGE DATABASE 6 8 255 -30 5", "MESSAGE DATABASE 8 6 255 -30 5"})
        EXPECT_TRUE(lines.count(expected)) << expected;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.ends_with(" 255 -30 5") || line.ends_with(" 108 -31900 12")) << line;
        EXPECT_FALSE(line.starts_with("MESSAGE DATABASE 7 8 ")) << line;
    }

    // Which player a stone belongs to follows from the sequence: with a stone of
    // the other player first, none of these positions is stored.
    replies = engine.exchange({"YXQUERYDATABASEALL", "0,0", "7,7", "DONE"});
    EXPECT_EQ(replies, (Lines{REFRESH, DONE}));
    EXPECT_EQ(engine.finish(), 0);
}

TEST(DatabaseQuery, AFiveOnTheBoardGivesNoCandidates) {
    TempDir dir;
    std::vector<StoredPosition> stored;
    for (uint32_t x = 0; x < SIDE; ++x)
        for (uint32_t y = 0; y < SIDE; ++y) stored.push_back({{stone(x, y)}, 255, 1, 3});
    writeDatabase(dir.path() / "game.db", stored);
    EngineProcess engine({.workingDirectory = dir.path()});
    const Lines five = {"START 15", "YXBOARD", "3,3,1", "4,4,1", "5,5,1", "6,6,1", "7,7,1", "DONE"};
    EXPECT_EQ(engine.exchange(concat(five, {"YXSETDATABASE", "game.db", "INFO USEDATABASE 1", "YXQUERYDATABASEALL",
                                            "DONE"})),
              (Lines{"OK", REFRESH, DONE}));
    // The same database answers on the empty board: the centre is the one candidate.
    EXPECT_EQ(engine.exchange({"START 15", "YXQUERYDATABASEALL", "DONE"}),
              (Lines{"OK", REFRESH, "MESSAGE DATABASE 7 7 255 1 3", DONE}));
    EXPECT_EQ(engine.finish(), 0);
}

TEST(DatabasePath, KeepsTheCaseItWasGivenIn) {
    TempDir dir;
    writeDatabase(dir.path() / "Mixed.Case.db", {{{stone(7, 7)}, 255, 4, 2}});
    writeDatabase(dir.path() / "MIXED.CASE.DB", {{{stone(7, 7)}, 255, 99, 9}});  // what an upper-cased path would open
    const Lines query = {"START 15", "INFO USEDATABASE 1", "YXQUERYDATABASEALL", "DONE"};
    const Lines expected = {"OK", REFRESH, "MESSAGE DATABASE 7 7 255 4 2", DONE};
    {
        EngineProcess engine({.workingDirectory = dir.path()});
        EXPECT_EQ(engine.exchange(concat({"yxsetdatabase", "  Mixed.Case.db \t"}, query)), expected);
        EXPECT_EQ(engine.finish(), 0);
    }
    {
        EngineProcess engine({.args = {"database", (dir.path() / "Mixed.Case.db").string()},
                              .workingDirectory = dir.path()});
        EXPECT_EQ(engine.exchange(query), expected);
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST(DatabaseFile, SearchResultsAreWrittenAtEndAndAtEndOfInput) {
    TempDir dir;
    for (bool viaEnd : {true, false}) {
        const std::filesystem::path file = dir.path() / (viaEnd ? "AtEnd.db" : "AtClose.db");
        EngineProcess engine({.workingDirectory = dir.path()});
        EXPECT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 200", "YXSETDATABASE", file.filename().string(),
                                   "INFO USEDATABASE 1"}),
                  Lines{"OK"});
        engine.send("TURN 7,7");
        const std::string answer = awaitAnswer(engine);
        ASSERT_NE(answer, NO_REPLY);
        EXPECT_FALSE(std::filesystem::exists(file)) << "only a save occasion writes";
        if (viaEnd) engine.send("END");
        EXPECT_EQ(engine.finish(), 0);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".bak"));  // there was no older file

        // The stored line for the engine's answer is found again by a query on the same game.
        EngineProcess again({.workingDirectory = dir.path()});
        const Lines replies = again.exchange({"START 15", "YXBOARD", "7,7,2", "DONE", "YXSETDATABASE",
                                              file.filename().string(), "INFO USEDATABASE 1", "YXQUERYDATABASEALL",
                                              "7,7", "DONE"});
        const std::string x = answer.substr(0, answer.find(','));
        const std::string y = answer.substr(answer.find(',') + 1);
        bool found = false;
        for (const std::string& line : replies) found |= line.starts_with("MESSAGE DATABASE " + x + " " + y + " ");
        EXPECT_TRUE(found) << answer;
        EXPECT_EQ(again.finish(), 0);
    }
}

TEST(DatabaseFile, SwitchingUseOffWritesTheChangedFileAndItsBackupAtOnce) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "kept.db";
    writeDatabase(file, {{{stone(0, 0)}, 255, 0, 1}});
    EngineProcess engine({.workingDirectory = dir.path()});
    EXPECT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 200", "YXSETDATABASE", "kept.db", "INFO USEDATABASE 1"}),
              Lines{"OK"});
    engine.send("TURN 7,7");
    ASSERT_NE(awaitAnswer(engine), NO_REPLY);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".bak"));
    EXPECT_EQ(engine.exchange({"INFO USEDATABASE 0"}), Lines{});  // the engine is still running
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".bak"));
    EXPECT_EQ(recordCount(file.string() + ".bak"), 1u);
    EXPECT_GT(recordCount(file), 1u);

    // Out of use, a search stores nothing and the end writes nothing new.
    const auto written = std::filesystem::last_write_time(file);
    engine.send("TURN 8,9");
    ASSERT_NE(awaitAnswer(engine), NO_REPLY);
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST(DatabaseFile, OpeningAnotherDatabaseSavesTheFirst) {
    TempDir dir;
    EngineProcess engine({.workingDirectory = dir.path()});
    EXPECT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 200", "YXSETDATABASE", "one.db", "INFO USEDATABASE 1"}),
              Lines{"OK"});
    engine.send("TURN 7,7");
    ASSERT_NE(awaitAnswer(engine), NO_REPLY);
    EXPECT_EQ(engine.exchange({"YXSETDATABASE", "two.db"}), Lines{});
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "one.db"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "two.db"));  // missing and unchanged: not created
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "two.db"));
}

// The engine's saves with what a killed save, a blocked folder and a path
// with blanks leave behind.
TEST(DatabaseFile, StaleTemporaryFilesOfKilledSavesDoNotBlockSaving) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "game.db";
    writeDatabase(file, {{{stone(0, 0)}, 255, 0, 1}});
    std::filesystem::copy_file(file, file.string() + ".tmp");
    for (int i = 1; i < 100; ++i) std::filesystem::copy_file(file, file.string() + ".tmp" + std::to_string(i));
    // Given with blanks around it, as YXSETDATABASE accepts it.
    const std::string padded = std::string(" ").append(file.string()).append("\t");
    EngineProcess engine({.args = {"DATABASE", padded}, .workingDirectory = dir.path()});
    EXPECT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 200", "INFO USEDATABASE 1"}), Lines{"OK"});
    engine.send("TURN 7,7");
    ASSERT_NE(awaitAnswer(engine), NO_REPLY);
    engine.send("END");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(engine.remainingOutput(), "");
    std::set<std::string> names;  // the database's files, not the log folder beside them
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("game.db")) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"game.db", "game.db.bak"}));
    EXPECT_GT(recordCount(file), 1u);
}

TEST(DatabaseFile, AFailedSaveIsToldOnceAndTheFileIsKept) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "game.db";
    writeDatabase(file, {{{stone(0, 0)}, 255, 0, 1}});
    // A folder in the way of the backup: the old file cannot become the backup.
    std::filesystem::create_directories(file.string() + ".bak/inside");
    EngineProcess engine({.workingDirectory = dir.path()});
    EXPECT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 200", "YXSETDATABASE", "game.db", "INFO USEDATABASE 1"}),
              Lines{"OK"});
    engine.send("TURN 7,7");
    ASSERT_NE(awaitAnswer(engine), NO_REPLY);
    const Lines switchedOff = engine.exchange({"INFO USEDATABASE 0"});
    ASSERT_EQ(switchedOff.size(), 1u);
    EXPECT_TRUE(switchedOff[0].starts_with("ERROR database could not be saved to game.db: cannot remove game.db.bak: "))
        << switchedOff[0];
    EXPECT_EQ(recordCount(file), 1u);

    // Still unsaved: the end tries again, and succeeds once the way is clear.
    std::filesystem::remove_all(file.string() + ".bak");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(engine.remainingOutput(), "");
    EXPECT_GT(recordCount(file), 1u);
    EXPECT_EQ(recordCount(file.string() + ".bak"), 1u);
}

TEST(DatabaseRootFilter, AStoredWinDecidesTheAnswerOnlyWhileInUse) {
    TempDir dir;
    // After the opponent's centre stone, the engine's stone three squares away on
    // the diagonal is stored as a proven win for the engine: the value is for the
    // opponent, who is to move there.
    writeDatabase(dir.path() / "win.db", {{{stone(7, 7), stone(4, 4)}, 119, -31900, 20}});
    const std::set<std::string> images = {"4,4", "4,10", "10,4", "10,10"};
    for (bool inUse : {true, false}) {
        EngineProcess engine({.workingDirectory = dir.path()});
        // Time enough for a real search on a busy machine: a first search cut
        // short at its turn time may rank the first root move, one of the images.
        EXPECT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 1000", "YXSETDATABASE", "win.db",
                                   inUse ? "INFO USEDATABASE 1" : "INFO USEDATABASE 0"}),
                  Lines{"OK"});
        engine.send("TURN 7,7");
        const std::string move = awaitAnswer(engine);
        EXPECT_EQ(images.count(move), inUse ? 1u : 0u) << move;
        EXPECT_EQ(engine.finish(), 0);
    }
}
