// The three rules seen from outside: INFO RULE, the squares YXSHOWFORBID
// lists and the moves the real engine answers with under each rule.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/engine_process.h"
#include "support/protocol_session.h"

using namespace vostrel::test;

namespace {

constexpr int RENJU = 4;
constexpr int FREESTYLE = 0;
constexpr int STANDARD = 1;

// Stone lines of a board block: "x,y,c", c = 1 the engine, 2 the manager's
// player. The colour of the first line is Black.
// The engine (Black) can make six at 6,7; White's four needs 12,4.
const Lines BLACK_SIX_OR_BLOCK = {"3,7,1", "12,0,2", "4,7,1", "12,1,2", "5,7,1", "12,2,2", "7,7,1", "12,3,2", "8,7,1"};
// The same with the colours exchanged: the engine is White.
const Lines WHITE_SIX_OR_BLOCK = {"12,0,2", "3,7,1", "12,1,2", "4,7,1", "12,2,2", "5,7,1", "12,3,2", "7,7,1", "8,7,1"};
// The engine (Black) makes five at 7,7, nowhere else.
const Lines BLACK_FIVE = {"3,7,1", "2,7,2", "4,7,1", "12,0,2", "5,7,1", "12,1,2", "6,7,1"};
// Black's 6,7 makes two closed fours, and no other move of Black's wins.
const Lines BLACK_DOUBLE_FOUR = {"3,7,1", "2,7,2", "4,7,1", "6,3,2", "5,7,1", "0,14,2", "6,4,1", "14,14,2", "6,5,1", "14,0,2", "6,6,1"};
// Black's 6,7 makes a closed four and an open three.
const Lines BLACK_FOUR_THREE = {"3,7,1", "2,7,2", "4,7,1", "0,14,2", "5,7,1", "14,14,2", "6,5,1", "14,0,2", "6,6,1"};

Lines boardBlock(const char* command, const Lines& stones) {
    Lines lines{command};
    lines.insert(lines.end(), stones.begin(), stones.end());
    lines.push_back("DONE");
    return lines;
}

// Sets up `stones` under rule value `rule` and returns the FORBID line.
std::string forbidLineAfter(EngineProcess& engine, int rule, const Lines& stones) {
    Lines setUp = {"INFO RULE " + std::to_string(rule), "START 15"};
    const Lines block = boardBlock("YXBOARD", stones);
    setUp.insert(setUp.end(), block.begin(), block.end());
    setUp.push_back("YXSHOWFORBID");
    return lineStartingWith(engine.exchange(setUp), "FORBID ");
}

}  // namespace

// One table per position, a row per rule: what YXSHOWFORBID lists and where
// the engine plays (or, where it has several good moves, where it must not).
TEST(RuleEngine, EachRuleDecidesFivesOverlinesAndForbiddenSquares) {
    struct Case {
        const char* name;
        int rule;
        const Lines& stones;
        const char* forbid;
        std::optional<MovePoint> answer;
        std::optional<MovePoint> never;
    } cases[] = {
        {"five, Renju", RENJU, BLACK_FIVE, "FORBID .", MovePoint{7, 7}, {}},
        {"five, freestyle", FREESTYLE, BLACK_FIVE, "FORBID .", MovePoint{7, 7}, {}},
        {"five, standard", STANDARD, BLACK_FIVE, "FORBID .", MovePoint{7, 7}, {}},
        {"Black's six, Renju: forbidden", RENJU, BLACK_SIX_OR_BLOCK, "FORBID 0607.", MovePoint{12, 4}, {}},
        {"Black's six, freestyle: a win", FREESTYLE, BLACK_SIX_OR_BLOCK, "FORBID .", MovePoint{6, 7}, {}},
        {"Black's six, standard: nothing", STANDARD, BLACK_SIX_OR_BLOCK, "FORBID .", MovePoint{12, 4}, {}},
        {"White's six, Renju: a win", RENJU, WHITE_SIX_OR_BLOCK, "FORBID .", MovePoint{6, 7}, {}},
        {"White's six, freestyle: a win", FREESTYLE, WHITE_SIX_OR_BLOCK, "FORBID .", MovePoint{6, 7}, {}},
        {"White's six, standard: nothing", STANDARD, WHITE_SIX_OR_BLOCK, "FORBID .", MovePoint{12, 4}, {}},
        {"Black's double four, Renju: forbidden", RENJU, BLACK_DOUBLE_FOUR, "FORBID 0607.", {}, MovePoint{6, 7}},
        {"Black's double four, freestyle: a win", FREESTYLE, BLACK_DOUBLE_FOUR, "FORBID .", MovePoint{6, 7}, {}},
        {"Black's double four, standard: a win", STANDARD, BLACK_DOUBLE_FOUR, "FORBID .", MovePoint{6, 7}, {}},
        {"Black's four-three, Renju", RENJU, BLACK_FOUR_THREE, "FORBID .", MovePoint{6, 7}, {}},
        {"Black's four-three, freestyle", FREESTYLE, BLACK_FOUR_THREE, "FORBID .", MovePoint{6, 7}, {}},
        {"Black's four-three, standard", STANDARD, BLACK_FOUR_THREE, "FORBID .", MovePoint{6, 7}, {}},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"INFO TIMEOUT_TURN 1000"}), Lines{}) << c.name;
        EXPECT_EQ(forbidLineAfter(engine, c.rule, c.stones), c.forbid) << c.name;
        // RESTART keeps the rule the game was started with.
        ASSERT_EQ(engine.exchange({"RESTART"}), Lines{"OK"}) << c.name;
        for (const std::string& line : boardBlock("BOARD", c.stones)) engine.send(line);
        const Answer answer = readAnswer(engine);
        ASSERT_TRUE(answer.move) << c.name;
        if (c.answer) {
            EXPECT_EQ(*answer.move, *c.answer) << c.name << ": answered " << moveText(*answer.move);
        }
        if (c.never) {
            EXPECT_NE(*answer.move, *c.never) << c.name;
        }
        EXPECT_EQ(lineStartingWith(answer.before, "ERROR"), "") << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

// A game keeps the rule it began with; INFO RULE chooses the rule of the next
// START or RESTART, or of the current game while no stone is down. A value no
// rule has answers an ERROR line and changes nothing.
TEST(RuleEngine, InfoRuleTakesEffectWhenAGameStarts) {
    struct Case {
        const char* name;
        Lines before;   // sent after START 15 and before the stones
        Lines between;  // sent after the stones, before the second game
        const char* restart;
        const char* firstForbid;
        const char* secondForbid;
        bool errorLine;
    } cases[] = {
        {"mid-game change waits for START", {}, {"INFO RULE 0"}, "START 15", "FORBID 0607.", "FORBID .", false},
        {"mid-game change waits for RESTART", {}, {"INFO RULE 1"}, "RESTART", "FORBID 0607.", "FORBID .", false},
        {"back to Renju at the next game", {"INFO RULE 0"}, {"INFO RULE 4"}, "RESTART", "FORBID .", "FORBID 0607.", false},
        {"on an empty board at once", {"INFO RULE 1"}, {}, "START 15", "FORBID .", "FORBID .", false},
        {"an unknown rule keeps the current one", {"INFO RULE 0"}, {"INFO RULE 2"}, "START 15", "FORBID .", "FORBID .", true},
        {"an unknown rule keeps Renju", {"INFO RULE 8"}, {}, "START 15", "FORBID 0607.", "FORBID 0607.", true},
    };
    const Lines stones = boardBlock("YXBOARD", BLACK_SIX_OR_BLOCK);
    for (const Case& c : cases) {
        EngineProcess engine;
        Lines first = {"START 15"};
        first.insert(first.end(), c.before.begin(), c.before.end());
        first.insert(first.end(), stones.begin(), stones.end());
        first.push_back("YXSHOWFORBID");
        const Lines firstReplies = engine.exchange(first);
        EXPECT_EQ(lineStartingWith(firstReplies, "FORBID "), c.firstForbid) << c.name;

        Lines second = c.between;
        second.push_back(c.restart);
        second.insert(second.end(), stones.begin(), stones.end());
        second.push_back("YXSHOWFORBID");
        const Lines secondReplies = engine.exchange(second);
        EXPECT_EQ(lineStartingWith(secondReplies, "FORBID "), c.secondForbid) << c.name;

        const bool errorLine = !lineStartingWith(firstReplies, "ERROR rule").empty() ||
                               !lineStartingWith(secondReplies, "ERROR rule").empty();
        EXPECT_EQ(errorLine, c.errorLine) << c.name;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

// The forced-win solver reads the rule too: Black's double four at 6,7 starts
// a win outside Renju and is forbidden in it.
TEST(RuleEngine, YxSolveFollowsTheRule) {
    struct Case {
        int rule;
        bool doubleFourWins;
    } cases[] = {{RENJU, false}, {FREESTYLE, true}, {STANDARD, true}};
    const Lines stones = boardBlock("YXBOARD", BLACK_DOUBLE_FOUR);
    for (const Case& c : cases) {
        EngineProcess engine;
        Lines lines = {"INFO RULE " + std::to_string(c.rule), "START 15"};
        lines.insert(lines.end(), stones.begin(), stones.end());
        lines.push_back("YXSOLVE 1000");
        const std::string solve = lineStartingWith(engine.exchange(lines), "SOLVE ");
        ASSERT_FALSE(solve.empty()) << c.rule;
        EXPECT_EQ(solve.starts_with("SOLVE VCF 6,7 "), c.doubleFourWins) << c.rule << ": " << solve;
        EXPECT_EQ(engine.finish(), 0) << c.rule;
    }
}
