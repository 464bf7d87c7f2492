#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "board/pattern_score.h"
#include "board/pattern_table.h"
#include "board/pattern_templates.h"
#include "support/window_text.h"

using namespace vostrel;
using vostrel::test::windowFromText;
using vostrel::test::windowText;

namespace {

class PatternTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initPatternTables();
        initComboTable();
    }
    static PatternEntry ownRestricted(const char* text) {
        return patternTableFor(RENJU_RULE, OWN)[patternIndex(windowFromText(text))];
    }
    static UpdateMask maskOf(const char* text) {
        return updateMaskTable()[patternIndex(windowFromText(text))];
    }
};

constexpr PatternEntry SCORE_BYTES = 0xFFFF0000u;

// Every table copy: Renju's for either Black, and the one copy of each other rule.
struct TableCopy {
    Rule rule;
    uint32_t black;
};
constexpr TableCopy TABLE_COPIES[] = {
    {RENJU_RULE, OWN}, {RENJU_RULE, OPPONENT}, {FREESTYLE_RULE, OWN}, {STANDARD_RULE, OWN}};

TEST_F(PatternTables, TemplateListHasEveryRowInOrder) {
    EXPECT_EQ(patternTemplates.size(), size_t(PATTERN_ROW_COUNT + 1));
    EXPECT_STREQ(patternTemplates.front().row, "xxxxX");
    EXPECT_STREQ(patternTemplates.back().row, "M");
    // Every row has exactly one centre letter and stays inside the window.
    for (const PatternTemplate& t : patternTemplates) {
        const std::string row = t.row;
        EXPECT_EQ(std::count_if(row.begin(), row.end(), [](char c) { return c == 'M' || c == 'X'; }), 1)
            << row;
        EXPECT_GE(rowStartCell(t), 0) << row;
        EXPECT_LE(rowStartCell(t) + rowLength(t), WINDOW_CELLS) << row;
    }
}

// Whole entries of the worked windows (copy R-own); score bytes are tuning
// data of this engine and are checked separately.
TEST_F(PatternTables, WorkedWindowsGiveTheirEntries) {
    struct Case {
        const char* window;
        PatternEntry entry;
    };
    const Case cases[] = {
        {"-----------", 0x280028008C8E0101},
        {"-xxxx------", 0x280008005B23010C},  // exact five
        {"xxxx-------", 0x2800280068230101},  // only completion is an overline
        {"-xxx-------", 0x28001010683C0109},  // four, key cell 4
        {"--xx-------", 0x2800185267530107},  // split three, key cells 1, 4, 6
        {"--xxx------", 0x280010425A39010B},  // open four, key cells 1 and 6
        {"xxxxx-x----", 0x2800000054000105},  // overline
        {"--xxxx-----", 0x2800280047390000},  // occupied, no five
        {"-----x-----", 0x280028001E8E0000},  // lone stone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ownRestricted(c.window) & ~SCORE_BYTES, c.entry & ~SCORE_BYTES) << c.window;
    }
}

TEST_F(PatternTables, EdgeCasesOfBothColours) {
    struct Case {
        const char* window;
        uint32_t ownCode, ownInfo, opponentCode, opponentInfo;
    };
    const Case cases[] = {
        // first square of a line: the wall and cell 10 bound an exact five
        {"#####-xxxx-", LINE_FIVE, 0x0800, LINE_NONE, 0x2800},
        {"#####-oooo-", LINE_NONE, 0x2800, LINE_FIVE, 0x0800},
        // the move makes six
        {"-xxxx-x----", LINE_OVERLINE, 0x0000, LINE_NONE, 0x2800},
        // kxxxMk fails the guard (cell 0), xxxMk of the fours takes over
        {"x-xxx------", LINE_FOUR, 0x1000 | 1 << 6, LINE_NONE, 0x2800},
        // six wins for the unrestricted colour, not for the restricted one
        {"oooo-------", LINE_NONE, 0x2800, LINE_FOUR, 0x1000 | 1 << 4},
        {"xxxx-------", LINE_NONE, 0x2800, LINE_NONE, 0x2800},
        {"xxxxxx-----", LINE_OCCUPIED, 0x2800, LINE_OCCUPIED, 0x2800},
        {"oooooo-----", LINE_OCCUPIED, 0x2800, LINE_FIVE_ON_BOARD, 0x0000},
        {"-xxxxx-----", LINE_FIVE_ON_BOARD, 0x0000, LINE_OCCUPIED, 0x2800},
        {"--xxxx-----", LINE_OCCUPIED, 0x2800, LINE_OCCUPIED, 0x2800},
        {"-xx-x-x----", LINE_CLOSED_THREE, 0x1980, LINE_NONE, 0x2800},
        // no row is reached when the centre holds the other colour
        {"-oooo-xxxx-", LINE_FIVE, 0x0800, LINE_FIVE, 0x0800},
        {"-xxxxo-----", LINE_OCCUPIED, 0x2800, LINE_OCCUPIED, 0x2800},
    };
    for (const Case& c : cases) {
        const PatternEntry e = ownRestricted(c.window);
        EXPECT_EQ(lineCode(e, OWN), c.ownCode) << c.window;
        EXPECT_EQ(keyInfo(e, OWN), c.ownInfo) << c.window;
        EXPECT_EQ(lineCode(e, OPPONENT), c.opponentCode) << c.window;
        EXPECT_EQ(keyInfo(e, OPPONENT), c.opponentInfo) << c.window;
    }
}

TEST_F(PatternTables, UpdateMasksOfOccupiedCentres) {
    struct Case {
        const char* window;
        UpdateMask mask;
    };
    const Case cases[] = {
        {"xxxxxx-----", 0x1C0},  // cells 6, 7, 8
        {"oooooo-----", 0x1C0},
        {"--xxxx-----", 0x1C3},  // cells 0, 1, 6, 7, 8
        {"-----x-----", 0},      // a lone stone changes nothing
        {"-----o-----", 0},
        {"-----------", 0},      // empty centre
        {"----ox-----", 0},      // the stone's only company is a single enemy stone
        // two enemy stones, centre read as empty: stretches 3..7 to 6..10
        {"-----xoo---", 1 << 3 | 1 << 4 | 1 << 8 | 1 << 9 | 1 << 10},
        // walls end every stretch that reaches them: only 3..7 and 4..8 count
        {"##---x-x-##", 1 << 3 | 1 << 4 | 1 << 6 | 1 << 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskOf(c.window), c.mask) << c.window;
    }
}

TEST_F(PatternTables, EveryReachableWindowMatchesTheDefinitionInBothCopies) {
    const PatternTable rOwn = patternTableFor(RENJU_RULE, OWN);
    const PatternTable rOpp = patternTableFor(RENJU_RULE, OPPONENT);
    const UpdateMask* masks = updateMaskTable();
    uint32_t count = 0;
    std::vector<bool> seen(WINDOW_COUNT);
    // Every reachable window owns one index of its own inside the tables.
    std::vector<bool> indexUsed(REACHABLE_WINDOW_COUNT);
    forEachEmptyCentreWindow([&](uint32_t emptyWindow) {
        for (uint32_t centre = 0; centre < 3; ++centre) {
            const uint32_t w = emptyWindow | centre << (2 * WINDOW_CENTRE);
            ++count;
            ASSERT_FALSE(seen[w]) << windowText(w);
            seen[w] = true;
            const uint32_t i = patternIndex(w);
            ASSERT_LT(i, REACHABLE_WINDOW_COUNT) << windowText(w);
            ASSERT_FALSE(indexUsed[i]) << windowText(w);
            indexUsed[i] = true;
            const uint32_t swapped = patternIndex(swapWindowColours(w));
            const uint32_t empty = patternIndex(emptyWindow);
            // Copy R-opp is the colour mirror of copy R-own ...
            ASSERT_EQ(rOpp[i], mirrorEntry(rOwn[swapped])) << windowText(w);
            // ... and both equal the template rating with their own restricted colour.
            ASSERT_EQ(rOwn[i], computePatternEntry(w, RENJU_RULE, OWN)) << windowText(w);
            ASSERT_EQ(rOpp[i], computePatternEntry(w, RENJU_RULE, OPPONENT)) << windowText(w);
            ASSERT_EQ(masks[i], computeUpdateMask(w)) << windowText(w);
            ASSERT_EQ(masks[i], masks[swapped]) << windowText(w);
            // A colour keeps its score when its own stone lands on the centre.
            if (centre != 0) {
                const uint32_t colour = centre == 1 ? OWN : OPPONENT;
                ASSERT_EQ(patternScore(rOwn[i], colour), patternScore(rOwn[empty], colour));
                ASSERT_EQ(patternScore(rOpp[i], colour), patternScore(rOpp[empty], colour));
            }
        }
    });
    EXPECT_EQ(count, REACHABLE_WINDOW_COUNT);
}

// Fives and overlines counted directly: the run of the colour's stones through
// the centre once it plays there. A run of five always ends inside the window,
// so the window alone decides whether it is exact.
TEST_F(PatternTables, FivesAndOverlinesAgreeWithTheRunThroughTheCentre) {
    int checked = 0;
    for (const uint32_t restrictedColor : {OWN, OPPONENT}) {
        const PatternTable table = patternTableFor(RENJU_RULE, restrictedColor);
        forEachEmptyCentreWindow([&](uint32_t w) {
            for (const uint32_t colour : {OWN, OPPONENT}) {
                const uint32_t stone = cellCode(colour);
                auto holds = [&](int j) { return j == WINDOW_CENTRE || windowCell(w, j) == stone; };
                int first = WINDOW_CENTRE, last = WINDOW_CENTRE, longestStanding = 0, standing = 0;
                while (first > 0 && holds(first - 1)) --first;
                while (last < WINDOW_CELLS - 1 && holds(last + 1)) ++last;
                for (int j = 0; j < WINDOW_CELLS; ++j) {
                    standing = (j != WINDOW_CENTRE && windowCell(w, j) == stone) ? standing + 1 : 0;
                    longestStanding = std::max(longestStanding, standing);
                }
                const int run = last - first + 1;
                const uint32_t code = lineCode(table[patternIndex(w)], colour);
                if (colour == restrictedColor) {
                    ASSERT_EQ(code == LINE_FIVE, run == 5) << windowText(w);
                    // Six or more is caught unless a five already stands in the window.
                    if (run >= 6 && longestStanding < 5) {
                        ASSERT_EQ(code, LINE_OVERLINE) << windowText(w);
                    }
                } else {
                    ASSERT_EQ(code == LINE_FIVE, run >= 5) << windowText(w);
                    ASSERT_NE(code, LINE_OVERLINE);
                    ASSERT_NE(code, LINE_DOUBLE_FOUR);
                }
                ++checked;
            }
        });
    }
    EXPECT_EQ(checked, 2 * 2 * 364 * 364);
}

// The copies of the rules that restrict nobody read both colours alike: each
// is its own colour mirror, agrees with the template rating, and rates a
// colour's run through the centre as the rule says (freestyle: five or more
// wins; standard: exactly five, six or more nothing). No square is forbidden.
TEST_F(PatternTables, UnrestrictedRulesReadBothColoursAlike) {
    for (const Rule rule : {FREESTYLE_RULE, STANDARD_RULE}) {
        const PatternTable table = patternTableFor(rule, OWN);
        EXPECT_EQ(patternTableFor(rule, OPPONENT), table);
        forEachEmptyCentreWindow([&](uint32_t emptyWindow) {
            for (uint32_t centre = 0; centre < 3; ++centre) {
                const uint32_t w = emptyWindow | centre << (2 * WINDOW_CENTRE);
                const PatternEntry e = table[patternIndex(w)];
                ASSERT_EQ(e, mirrorEntry(table[patternIndex(swapWindowColours(w))])) << windowText(w);
                ASSERT_EQ(e, computePatternEntry(w, rule, OWN)) << windowText(w);
            }
            for (const uint32_t colour : {OWN, OPPONENT}) {
                const uint32_t stone = cellCode(colour);
                auto holds = [&](int j) { return j == WINDOW_CENTRE || windowCell(emptyWindow, j) == stone; };
                int first = WINDOW_CENTRE, last = WINDOW_CENTRE;
                while (first > 0 && holds(first - 1)) --first;
                while (last < WINDOW_CELLS - 1 && holds(last + 1)) ++last;
                const int run = last - first + 1;
                const uint32_t code = lineCode(table[patternIndex(emptyWindow)], colour);
                const bool wins = rule.black.overlineWins ? run >= 5 : run == 5;
                ASSERT_EQ(code == LINE_FIVE, wins) << ruleName(rule) << " " << windowText(emptyWindow);
                ASSERT_NE(code, LINE_OVERLINE) << windowText(emptyWindow);
                ASSERT_NE(code, LINE_DOUBLE_FOUR) << windowText(emptyWindow);
            }
        });
    }
}

// A square's SquareCode is read from its LineCodes alone, apart from the
// restricted colour's four-level test: a stone leaves the codes of squares whose
// LineCodes it did not change as they were only if the level follows the LineCode.
TEST_F(PatternTables, FourLevelFollowsTheLineCode) {
    for (const TableCopy& copy : TABLE_COPIES) {
        const PatternTable table = patternTableFor(copy.rule, copy.black);
        int fourLevelOf[16][2];
        for (auto& perCode : fourLevelOf) perCode[0] = perCode[1] = -1;
        forEachEmptyCentreWindow([&](uint32_t w) {
            const PatternEntry e = table[patternIndex(w)];
            for (uint32_t colour : {OWN, OPPONENT}) {
                const uint32_t code = lineCode(e, colour);
                ASSERT_LT(code, 16u) << windowText(w);
                const int four = keyLevel(keyInfo(e, colour)) == LEVEL_FOUR;
                int& seen = fourLevelOf[code][colourIndex(colour)];
                if (seen < 0) seen = four;
                ASSERT_EQ(seen, four) << windowText(w) << " LineCode " << code;
            }
        });
    }
}

// A window that cannot occur must not alias the entry of one that can.
TEST_F(PatternTables, UnreachableWindowsHaveNoIndex) {
    for (const char* text : {"-----#-----", "--#--------", "-------#---", "#-#--------", "---------#-",
                             "x#---------", "-----#xxxxx", "#####x####-"}) {
        EXPECT_GE(patternIndex(windowFromText(text)), REACHABLE_WINDOW_COUNT) << text;
    }
}

// The UpdateMask promise, checked on whole lines: when a stone comes to a cell,
// every empty cell of its window outside the mask keeps its LineCodes and KeyInfo.
TEST_F(PatternTables, CellsOutsideTheUpdateMaskKeepTheirPatterns) {
    std::mt19937 random(12345);
    constexpr PatternEntry LINE_FIELDS = ~SCORE_BYTES;
    for (int trial = 0; trial < 100000; ++trial) {
        const uint32_t length = 5 + random() % 16;
        LineWord word = emptyLineWord(length);
        const uint32_t density = 1 + random() % 3;  // stones on about density/4 of the cells
        for (uint32_t i = 0; i < length; ++i) {
            if (random() % 4 < density) word |= cellMasks[i].value[1 + random() % 2];
        }
        const uint32_t at = random() % length;
        if (windowCell(windowAt(word, at), WINDOW_CENTRE) != 0) continue;
        const TableCopy& copy = TABLE_COPIES[random() % std::size(TABLE_COPIES)];
        const PatternTable table = patternTableFor(copy.rule, copy.black);
        const uint32_t stone = 1 + random() % 2;
        const LineWord after = word | cellMasks[at].value[stone];
        const UpdateMask mask = updateMaskTable()[patternIndex(windowAt(after, at))];
        for (int j = 0; j < WINDOW_CELLS; ++j) {
            const int t = int(at) + j - WINDOW_CENTRE;
            if (j == WINDOW_CENTRE || t < 0 || t >= int(length) || (mask >> j & 1)) continue;
            if (windowCell(windowAt(word, t), WINDOW_CENTRE) != 0) continue;
            ASSERT_EQ(table[patternIndex(windowAt(word, t))] & LINE_FIELDS, table[patternIndex(windowAt(after, t))] & LINE_FIELDS)
                << windowText(windowAt(after, at)) << " cell " << j;
        }
    }
}

TEST_F(PatternTables, ScoresMeasurePotential) {
    // Expected scores from the stretches each window has, in the weights of
    // the colour that is scored: F unrestricted, R restricted.
    const StretchWeights& F = stretchWeights(RuleKind::RENJU, false);
    const StretchWeights& R = stretchWeights(RuleKind::RENJU, true);
    struct Case {
        const char* window;
        uint32_t restrictedColor;
        uint32_t colour;
        int score;
    };
    const Case cases[] = {
        {"-----------", OWN, OWN, 5 * (R.build[0] + R.block[0])},
        {"-----------", OWN, OPPONENT, 5 * (F.build[0] + F.block[0])},
        {"-----------", OPPONENT, OPPONENT, 5 * (R.build[0] + R.block[0])},
        {"-----x-----", OWN, OWN, 5 * (R.build[0] + R.block[0])},  // a lone stone keeps the empty line's score
        {"#####------", OPPONENT, OWN, F.build[0] + F.block[0]},   // one live stretch left
        {"----x------", OPPONENT, OWN, 4 * F.build[1] + F.build[0] + F.block[0]},
        // The restricted colour's stretch beside its stone is dead to it (six).
        {"----x------", OWN, OWN, 4 * R.build[1] + R.block[0]},
        // The restricted blocker's stretch 5..9 is flanked by its stone.
        {"----o------", OPPONENT, OWN, F.build[0] + 4 * F.block[1]},
        {"xxxxx-x----", OWN, OWN, 0},  // overline: forbidden there
        {"-xxx-------", OPPONENT, OWN, F.build[3] + F.build[2] + F.build[1] + 2 * F.build[0] + 2 * F.block[0]},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(patternScore(patternTableFor(RENJU_RULE, c.restrictedColor)[patternIndex(windowFromText(c.window))], c.colour),
                  uint32_t(std::min(c.score, 255)))
            << c.window;
    }
}

TEST_F(PatternTables, ScoresUseTheirRulesWeights) {
    // Each rule scores with its own fitted weights; standard's exact five makes
    // a stretch flanked by the colour's own stone dead to it, freestyle's does not.
    struct Case {
        Rule rule;
        const char* window;
        int build[STRETCH_FILLS], block[STRETCH_FILLS];  // stretches per fill
    };
    const Case cases[] = {
        {FREESTYLE_RULE, "-----------", {5, 0, 0, 0, 0}, {5, 0, 0, 0, 0}},
        {FREESTYLE_RULE, "----x------", {1, 4, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {STANDARD_RULE, "-----------", {5, 0, 0, 0, 0}, {5, 0, 0, 0, 0}},
        {STANDARD_RULE, "----x------", {0, 4, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {STANDARD_RULE, "----o------", {1, 0, 0, 0, 0}, {0, 4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const StretchWeights& w = stretchWeights(c.rule.kind, false);
        int score = 0;
        for (int k = 0; k < STRETCH_FILLS; ++k) score += c.build[k] * w.build[k] + c.block[k] * w.block[k];
        EXPECT_EQ(patternScore(patternTableFor(c.rule, OWN)[patternIndex(windowFromText(c.window))], OWN),
                  uint32_t(std::min(score, 255)))
            << ruleName(c.rule) << " " << c.window;
    }
}

TEST_F(PatternTables, ComboTableFollowsTheDecisionList) {
    struct Case {
        uint32_t d0, d1, d2, d3;
        uint8_t code;
    };
    const Case cases[] = {
        {13, 12, 1, 1, CODE_FIVE_ON_BOARD},
        {1, 1, 1, 13, CODE_FIVE_ON_BOARD},
        {12, 5, 6, 1, CODE_FIVE},           // five beats the forbidden shapes
        {5, 1, 1, 1, CODE_FORBIDDEN},
        {1, 11, 6, 1, CODE_FORBIDDEN},      // forbidden shape beats an open four
        {1, 1, 11, 1, CODE_OPEN_FOUR},
        {9, 10, 1, 1, CODE_OPEN_FOUR},      // double four
        {9, 9, 0, 0, CODE_OPEN_FOUR},
        {9, 7, 1, 1, CODE_FOUR_THREE},
        {1, 10, 1, 8, CODE_FOUR_THREE},
        {7, 8, 1, 1, CODE_DOUBLE_THREE},
        {7, 7, 7, 2, CODE_DOUBLE_THREE},
        {10, 1, 1, 1, CODE_FOUR_PLUS},
        {9, 2, 1, 1, CODE_FOUR_PLUS},
        {1, 1, 3, 9, CODE_FOUR_PLUS},
        {2, 7, 1, 1, CODE_THREE_PLUS},
        {2, 1, 2, 1, CODE_THREE_PLUS},
        {3, 1, 1, 1, CODE_THREE_PLUS},
        {3, 8, 1, 1, CODE_THREE_PLUS},
        {1, 9, 1, 1, CODE_FOUR},
        {1, 1, 8, 1, CODE_THREE},
        {7, 0, 0, 0, CODE_THREE},
        {2, 1, 1, 1, CODE_NOTHING},         // one closed three alone counts for nothing
        {1, 1, 1, 1, CODE_NOTHING},
        {0, 0, 0, 0, CODE_NOTHING},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(combo(c.d0, c.d1, c.d2, c.d3), c.code)
            << c.d0 << "," << c.d1 << "," << c.d2 << "," << c.d3;
    }
    // Digits above 13 are never read and stay 0.
    EXPECT_EQ(comboTable[14], 0);
    EXPECT_EQ(comboTable[15 * 4096 + 12], 0);
}

}  // namespace
