/*
 * Checks the file logger from a fixture that runs each test in an empty temporary directory and
 * then restores the default level and directory. initLogger only records a level and a directory;
 * the directory and the daily file appear with the first entry that passes the level. Protocol
 * lines, both incoming and outgoing, are logged under their own labels. The tests also pin down
 * the entry format, the file permissions and the six-character level labels.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "logging/logger.h"
#include "support/engine_process.h"

using namespace vostrel;
namespace fs = std::filesystem;

namespace {

// Runs each test inside an empty directory and puts the logger back afterwards.
class LoggerTest : public testing::Test {
protected:
    // Moving into the temporary directory makes relative log directories such as "./entries" land
    // there and vanish with it.
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(dir.path());
    }
    // The logger is reset to its defaults so later tests do not inherit this test's level or
    // directory.
    void TearDown() override {
        initLogger(INFO_LEVEL, DEFAULT_LOG_DIRECTORY);
        fs::current_path(previous);
    }
    // Compares text with a shape in which '9' stands for any digit.
    static bool matchesShape(std::string_view text, std::string_view shape) {
        // Only a prefix is compared, so text longer than the shape can still match.
        if (text.size() < shape.size()) return false;
        for (size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
        return true;
    }
    std::string readAll(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::TempDir dir;
    fs::path previous;
};

}  // namespace

TEST_F(LoggerTest, TheFirstEntryMakesTheDirectory) {
    // Only setting the logger up, and then logging below its level, must leave the directory
    // empty.
    initLogger(ERROR_LEVEL, "./nested/log");
    EXPECT_TRUE(fs::is_empty("."));
    EXPECT_EQ(logLevel(), ERROR_LEVEL);
    VOSTREL_LOG(INFO_LEVEL, "below the level");
    EXPECT_TRUE(fs::is_empty("."));
    VOSTREL_LOG(ERROR_LEVEL, "first");
    ASSERT_TRUE(fs::is_regular_file(logFilePath())) << logFilePath();
    EXPECT_EQ(fs::path(logFilePath()).parent_path(), fs::path("./nested/log"));
    EXPECT_NE(readAll(logFilePath()).find("first"), std::string::npos);
}

TEST_F(LoggerTest, ADirectoryThatCannotBeMadeDropsEntriesSilently) {
    struct Case {
        const char* name;
        const char* directory;
    } cases[] = {{"a file in the way", "./log/"}, {"a file in the way further up", "./log/deeper/"}};
    // A plain file named "log" blocks both the directory itself and any path beneath it.
    std::ofstream("log") << "not a directory";
    for (const Case& c : cases) {
        initLogger(TRACE_LEVEL, c.directory);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        VOSTREL_LOG(ERROR_LEVEL, "lost %d", 1);
        // Protocol lines are dropped too, with nothing redirected to stdout or stderr, and the
        // blocking file stays unchanged.
        logOutputLine("ERROR lost too");
        logInputLine("START 15");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_TRUE(fs::is_regular_file("log")) << c.name;
        EXPECT_EQ(readAll("log"), "not a directory") << c.name;
    }
}

// At DEBUG and TRACE, every input and output line becomes a DEBUG entry. An output starting with
// ERROR gets the ERROR label and survives up to ERROR_LEVEL. COMMON drops everything. A multi-line
// reply gives one entry per line.
TEST_F(LoggerTest, ProtocolLinesByLevel) {
    struct Case {
        int level;
        const char* expected;  // the entries' labels and texts, one per line
    } cases[] = {
        {TRACE_LEVEL, "[DEBUG ]: in start 15|[DEBUG ]: out OK|[ERROR ]: out ERROR size|"
                      "[DEBUG ]: out MESSAGE a|[DEBUG ]: out MESSAGE b|"},
        {DEBUG_LEVEL, "[DEBUG ]: in start 15|[DEBUG ]: out OK|[ERROR ]: out ERROR size|"
                      "[DEBUG ]: out MESSAGE a|[DEBUG ]: out MESSAGE b|"},
        {INFO_LEVEL, "[ERROR ]: out ERROR size|"},
        {ERROR_LEVEL, "[ERROR ]: out ERROR size|"},
        {COMMON_LEVEL, ""},
    };
    for (const Case& c : cases) {
        // Each level starts without a log file, because at COMMON nothing is written and
        // logFilePath may not exist.
        fs::remove_all("entries");
        initLogger(c.level, "./entries");
        logInputLine("start 15");
        logOutputLine("OK");
        logOutputLine("ERROR size");
        logOutputLine("MESSAGE a\nMESSAGE b");  // several principal variations in one reply
        std::string entries;
        if (fs::exists(logFilePath())) {
            std::istringstream text(readAll(logFilePath()));
            // Everything before '[' is the timestamp, which is cut so the lines can be compared
            // exactly.
            for (std::string line; std::getline(text, line);) entries += line.substr(line.find('[')) + "|";
        }
        EXPECT_EQ(entries, c.expected) << c.level;
    }
}

TEST_F(LoggerTest, EntriesBelowTheLevelAreDropped) {
    initLogger(WARN_LEVEL, "./entries/");
    VOSTREL_LOG(INFO_LEVEL, "dropped %d", 1);
    // A dropped entry must not even create the directory.
    EXPECT_FALSE(fs::exists("entries"));
    VOSTREL_LOG(WARN_LEVEL, "kept %d", 2);
    VOSTREL_LOG(ERROR_LEVEL, "kept %s", "too");
    const std::string text = readAll(logFilePath());
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(text.find("[WARN  ]"), std::string::npos);
    EXPECT_NE(text.find("[ERROR ]"), std::string::npos);
}

TEST_F(LoggerTest, EntryLineFormatAndDailyFileName) {
    initLogger(TRACE_LEVEL, "./entries/");
    VOSTREL_LOG(DEBUG_LEVEL, "value %d", 42);

    char date[16];
    const std::time_t now = std::time(nullptr);
    // The file name uses the local date, matching localtime.
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    const fs::path expected = fs::path("./entries") / (std::string(date) + ".txt");
    // Just after midnight the entry may have gone to the previous day's file.
    ASSERT_TRUE(fs::exists(expected) || !fs::is_empty("entries"));
    // If the date rolled over during the test, the only file in the directory is taken instead.
    const fs::path file = fs::exists(expected) ? expected : fs::directory_iterator("entries")->path();

    // "<date>T<time>.<ms> [DEBUG ]: logger_test.cpp:<line>, <routine without arguments>(): value 42"
    const std::string text = readAll(file);
    constexpr std::string_view STAMP = "9999-99-99T99:99:99.999 [DEBUG ]: logger_test.cpp:";
    EXPECT_TRUE(matchesShape(text, STAMP)) << text;
    const size_t comma = text.find(", ", STAMP.size());
    ASSERT_NE(comma, std::string::npos) << text;
    // Only digits may lie between "logger_test.cpp:" and ", ", namely the source line number.
    EXPECT_TRUE(std::all_of(text.begin() + STAMP.size(), text.begin() + comma, ::isdigit)) << text;
    EXPECT_TRUE(text.ends_with("TestBody(): value 42\n")) << text;
    // The first '(' must be the one in "(): ", which shows the routine's own parameter list was
    // stripped.
    EXPECT_EQ(text.find('('), text.rfind("(): ")) << "the routine's argument list is cut: " << text;
    // All permission bits other than owner read and write must be clear.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Levels 0 to 6 have their own labels, and the out-of-range levels 7 and -1 fall back to "FATAL ".
TEST(LoggerLabels, EveryLevelHasASixCharacterLabel) {
    struct Case {
        int level;
        const char* label;
    } cases[] = {{0, "TRACE "}, {1, "DEBUG "}, {2, "INFO  "}, {3, "WARN  "}, {4, "ERROR "},
                 {5, "FATAL "}, {6, "COMMON"}, {7, "FATAL "}, {-1, "FATAL "}};
    for (const Case& c : cases) EXPECT_STREQ(logLabel(c.level), c.label) << c.level;
}
