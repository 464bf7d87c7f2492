// `vostrel solve` through the real binary.
#include <gtest/gtest.h>

#include "board/move_record.h"
#include "solver/win_checker.h"
#include "support/board_diagram.h"
#include "support/engine_process.h"

using namespace vostrel;
using namespace vostrel::test;

// The printed line is not compared literally. It is parsed back into squares and replayed through
// checkWin on the same position, so any line the checker confirms passes.
TEST(SolveRun, PrintsACheckedLineOrNoneFound) {
    // Black's open three h8 h9 h10 against three White stones in the corner.
    EngineProcess engine({.args = {"solve", "h8a1h9a2h10a3", "2000"}});
    EXPECT_EQ(engine.waitExit(), 0);
    const std::string out = engine.remainingOutput();
    const std::string prefix = "Black wins by VCF: ";
    ASSERT_TRUE(out.starts_with(prefix)) << out;
    std::string record = out.substr(prefix.size());
    // Spaces and the newline are removed so parseRecord sees the moves run together, as in
    // "h8h9j10".
    std::erase(record, ' ');
    std::erase(record, '\n');
    const std::optional<std::vector<Square>> line = parseRecord(record, 15, 15);
    ASSERT_TRUE(line && !line->empty()) << out;

    std::unique_ptr<Position> pos = positionFromDiagram({}, OWN, true, 15, 15);
    const std::vector<Square> stones = *parseRecord("h8a1h9a2h10a3", 15, 15);
    // Even indices are Black's (OWN) and odd ones White's, following the record's alternation: h8
    // Black, a1 White, h9 Black, and so on.
    for (size_t k = 0; k < stones.size(); ++k) pos->doMove(stones[k] | (k % 2 ? OPPONENT : OWN));
    const CheckResult check = checkWin(*pos, *line, [](Position&) { return Square(SQUARE_MASK); });
    EXPECT_TRUE(check.confirmed) << out << check.reason;

    // Here the command word is in capitals and there are only two stones. The run must still exit
    // 0 and print exactly the none-found line.
    EngineProcess quiet({.args = {"SOLVE", "h8i9", "500"}});
    EXPECT_EQ(quiet.waitExit(), 0);
    EXPECT_EQ(quiet.remainingOutput(), "none found (Black has no VCF and no VCT)\n");
}

// Each bad record must give status 1, nothing on stdout and a single stderr line. The cases are a
// column letter off the board, row 16 on a 15-row board, a move without its row, and a square
// repeated at move 3.
TEST(SolveRun, RecordsThatCannotBePlayedExitWithStatusOne) {
    struct Case {
        const char* record;
        const char* error;
    };
    const Case cases[] = {
        {"h8z9", "solve: cannot read the record \"h8z9\" (moves like h8h9j10)\n"},
        {"h8h16", "solve: cannot read the record \"h8h16\" (moves like h8h9j10)\n"},
        {"h8h", "solve: cannot read the record \"h8h\" (moves like h8h9j10)\n"},
        {"h8i9h8", "solve: move 3 (h8) cannot be played\n"},
    };
    for (const Case& c : cases) {
        EngineProcess engine({.args = {"solve", c.record}});
        EXPECT_EQ(engine.waitExit(), 1) << c.record;
        EXPECT_EQ(engine.remainingOutput(), "") << c.record;
        EXPECT_EQ(engine.errorOutput(), c.error) << c.record;
    }
}

// RULE chooses the rule the record is played under: Black's six at 6,7 wins
// in freestyle only (forbidden in Renju, nothing in standard).
TEST(SolveRun, FollowsTheRuleOption) {
    // Black holds x = 3, 4, 5, 7 and 8 on row 7, leaving the gap 6,7. Filling the gap makes six in
    // a row, from 3 to 8. White's stones sit apart on row 0 and in the far corner.
    const Square stones[] = {squareOf(3, 7), squareOf(0, 0),  squareOf(4, 7), squareOf(0, 2),
                             squareOf(5, 7), squareOf(0, 4),  squareOf(7, 7), squareOf(0, 6),
                             squareOf(8, 7), squareOf(14, 14)};
    std::string record;
    for (Square s : stones) record += recordSquareText(s);
    const std::string sixWins = "Black wins by VCF: " + recordSquareText(squareOf(6, 7)) + "\n";
    struct Case {
        const char* rule;
        bool sixWins;
    } cases[] = {{"renju", false}, {"freestyle", true}, {"standard", false}};
    for (const Case& c : cases) {
        EngineProcess engine({.args = {"rule", c.rule, "solve", record, "500"}});
        EXPECT_EQ(engine.waitExit(), 0) << c.rule;
        // Only whether the output equals sixWins is tested, so under renju and standard any other
        // output passes.
        EXPECT_EQ(engine.remainingOutput() == sixWins, c.sixWins) << c.rule << ": " << engine.remainingOutput();
    }
    // The parser accepts any rule name, but the run with "caro" must still fail with status 1.
    EngineProcess unknown({.args = {"rule", "caro", "solve", record, "500"}});
    EXPECT_EQ(unknown.waitExit(), 1);
}
