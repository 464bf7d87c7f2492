/*
 * Checks the protocol's text helpers: blank trimming, ASCII upper-casing, splitting a command line
 * into a command code and its argument text, and reading numbers out of separated pieces. Most
 * tests are tables of cases run through one helper. One runs each line through the input queue
 * first, since the dispatcher parses lines only after the queue has trimmed and upper-cased them.
 */
#include <gtest/gtest.h>

#include "protocol/command_queue.h"
#include "protocol/commands.h"
#include "protocol/text.h"

using namespace vostrel;

// Only space, tab, vertical tab, carriage return and line feed count as blanks, so form feed, byte
// 0xA0 and NUL survive even at the ends. The NUL case passes a length so that the string really
// holds two bytes.
TEST(TrimBlanks, RemovesOnlyTheFiveBlankCharactersAtTheEnds) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\v\r\n", ""},
        {"  TURN 7,7  ", "TURN 7,7"},
        {"\t\vABOUT\r\n", "ABOUT"},
        {"A  B", "A  B"},                // inner blanks stay
        {"\fX\f", "\fX\f"},              // form feed is not a blank here
        {"\xA0X\xA0", "\xA0X\xA0"},      // nor is a non-ASCII byte
        {std::string("X\0", 2), std::string("X\0", 2)},
    };
    // The input is printed between quotes so that a failing blank-only case stays readable.
    for (const Case& c : cases) EXPECT_EQ(trimBlanks(c.in), c.out) << '"' << c.in << '"';
}

TEST(UpperCase, ChangesAsciiLettersOnly) {
    // The trailing byte 0xE9 stays unchanged, because only the letters a to z are mapped.
    EXPECT_EQ(upperCase("yxBlock 1,2 /tmp/Db.bin \xE9"), "YXBLOCK 1,2 /TMP/DB.BIN \xE9");
}

// Each name is tried bare, with an argument after a blank, and with a letter glued on. The last
// form must be unknown, so a name matches only as a whole first word and never as a prefix.
TEST(ParseCommand, EveryNameHasItsCode) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"ABOUT", 0},         {"BEGIN", 1},         {"BOARD", 2},        {"END", 3},
        {"EVAL", 4},          {"INFO", 5},          {"PARAMS", 6},       {"PLAY", 7},
        {"PONDER", 8},        {"RECTSTART", 9},     {"RESTART", 10},     {"START", 11},
        {"SWAP2BOARD", 12},   {"TAKEBACK", 13},     {"TURN", 14},        {"YXBLOCK", 16},
        {"YXBLOCKRESET", 17}, {"YXBLOCKUNDO", 18},  {"YXBOARD", 19},     {"YXHASHCLEAR", 20},
        {"YXNBEST", 21},      {"YXQUERYDATABASEALL", 22},                {"YXSETDATABASE", 23},
        {"YXSHOWFORBID", 24}, {"YXSHOWINFO", 25},   {"YXSOLVE", 26},     {"YXSTOP", 27},
        {"YXSWAP2STEP2", 28},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseCommand(c.name).code, c.code) << c.name;
        EXPECT_EQ(parseCommand(std::string(c.name) + " 1").code, c.code) << c.name;
        EXPECT_EQ(parseCommand(std::string(c.name) + "X").code, CMD_UNKNOWN) << c.name;
    }
}

// The blanks between the name and its arguments and those at the line's end are dropped, while
// blanks inside the arguments are kept. A leading blank makes the line unknown because parsing
// itself does not trim.
TEST(ParseCommand, NamesArgumentsAndLookAlikes) {
    struct Case {
        const char* line;
        CommandCode code;
        const char* args;
    } cases[] = {
        {"TURN 7,7", CMD_TURN, "7,7"},
        {"TURN    7,7  \t", CMD_TURN, "7,7"},
        {"START", CMD_START, ""},
        {"START 15", CMD_START, "15"},
        {"STARTX", CMD_UNKNOWN, ""},
        {"RESTART", CMD_RESTART, ""},
        {"RECTSTART 20,10", CMD_RECTSTART, "20,10"},
        {"YXBLOCKRESET", CMD_YXBLOCKRESET, ""},
        {"YXBLOCK", CMD_YXBLOCK, ""},
        {"YXBLOCKFOO", CMD_UNKNOWN, ""},
        {"YXBLOCKUNDO 3,4", CMD_YXBLOCKUNDO, "3,4"},
        {"ENDGAME", CMD_UNKNOWN, ""},
        {"END", CMD_END, ""},
        {"INFO  MAX_MEMORY  83886080 ", CMD_INFO, "MAX_MEMORY  83886080"},
        {"PONDER 8,8", CMD_PONDER, "8,8"},
        {"SWAP2BOARD", CMD_SWAP2BOARD, ""},
        {"", CMD_UNKNOWN, ""},
        {"HELLO WORLD", CMD_UNKNOWN, ""},
        {" ABOUT", CMD_UNKNOWN, ""},  // the queue trims before parsing
    };
    for (const Case& c : cases) {
        const ParsedCommand parsed = parseCommand(c.line);
        EXPECT_EQ(parsed.code, c.code) << '"' << c.line << '"';
        EXPECT_EQ(parsed.args, c.args) << '"' << c.line << '"';
    }
}

// The queue trims and upper-cases each line once; the parser reads the result.
TEST(ParseCommand, QueuedLinesInAnyCaseAndSpacing) {
    // Arguments come out upper-cased too, as the case "INFO timeout_turn 5000" shows.
    struct Case {
        const char* line;
        CommandCode code;
        const char* args;
    } cases[] = {
        {"turn 7,7", CMD_TURN, "7,7"},
        {"yxblockreset", CMD_YXBLOCKRESET, ""},
        {"INFO timeout_turn 5000", CMD_INFO, "TIMEOUT_TURN 5000"},
        {" \tAbout \r", CMD_ABOUT, ""},
        {"  hello  ", CMD_UNKNOWN, ""},
    };
    for (const Case& c : cases) {
        // A fresh game for each case keeps one case's line out of the next case's queue.
        Game game(InputSource::NONE);
        injectLines(game, c.line);
        const std::optional<std::string> line = nextLine(game);
        ASSERT_TRUE(line) << '"' << c.line << '"';
        const ParsedCommand parsed = parseCommand(*line);
        EXPECT_EQ(parsed.code, c.code) << '"' << c.line << '"';
        EXPECT_EQ(parsed.args, c.args) << '"' << c.line << '"';
    }
}

// Pieces between any of the separator characters are read as signed numbers. Empty pieces are
// skipped, and junk after a number's digits is ignored. A piece with no digits after its optional
// leading blanks and sign ends the whole split, so "7,x,8" gives only 7. Values beyond 64 bits
// clamp to INT64_MAX or INT64_MIN.
TEST(SplitNumbers, PiecesJunkAndStops) {
    struct Case {
        std::string text;
        std::string separators;
        std::vector<int64_t> numbers;
    } cases[] = {
        {"7,7", ",", {7, 7}},
        {"7, 7", ",", {7, 7}},
        {"7,,7", ",", {7, 7}},
        {"7x,8", ",", {7, 8}},
        {"7,x,8", ",", {7}},
        {"x,8", ",", {}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"-3,+4", ",", {-3, 4}},
        {"-,4", ",", {}},
        {"15 20", " ,", {15, 20}},
        {"15,20", ",", {15, 20}},
        {"15 20", ",", {15}},  // a blank inside one piece is trailing junk
        {"7,7,2", ",", {7, 7, 2}},
        {"4294967303,7", ",", {4294967303LL, 7}},
        {"99999999999999999999999,1", ",", {INT64_MAX, 1}},
        {"-99999999999999999999999", ",", {INT64_MIN}},
        {"\t12", ",", {12}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitNumbers(c.text, c.separators), c.numbers) << '"' << c.text << '"';
}
