// YXSOLVE through the real binary: its answers, its refusals, and lines that
// the in-process checker confirms.
#include <gtest/gtest.h>

#include <sstream>

#include "solver/win_checker.h"
#include "support/board_diagram.h"
#include "support/protocol_session.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// The squares of a "SOLVE VCF x,y x,y ..." answer after its kind.
std::vector<Square> solveLineSquares(const std::string& answer) {
    std::istringstream in(answer);
    std::string word;
    in >> word >> word;
    std::vector<Square> squares;
    while (in >> word) {
        const std::optional<MovePoint> m = parseMoveLine(word);
        if (!m) return {};
        squares.push_back(squareOf(uint32_t(m->x), uint32_t(m->y)));
    }
    return squares;
}

TEST(SolveCommand, AnswersTheLineOrNoneFoundAndRefusesBadTimes) {
    // The engine's open three in column 7 (rows 7..9), its opponent's stones far away.
    const Lines openThree = {"YXBOARD", "7,7,1", "0,0,2", "7,8,1", "0,1,2", "7,9,1", "0,2,2", "DONE"};
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    ASSERT_EQ(engine.exchange(openThree), Lines{});
    const Lines reply = engine.exchange({"YXSOLVE 2000"});
    ASSERT_EQ(reply.size(), 1u);
    ASSERT_TRUE(reply[0].starts_with("SOLVE VCF ")) << reply[0];
    const std::vector<Square> line = solveLineSquares(reply[0]);
    ASSERT_FALSE(line.empty()) << reply[0];

    // The same stones in process: the line must stand against every defence.
    auto pos = positionFromDiagram({"o", "o", "o", "", "", "", "", ".......x", ".......x", ".......x"}, OWN, true, 15, 15);
    const CheckResult check = checkWin(*pos, line, [](Position&) { return Square(SQUARE_MASK); });
    EXPECT_TRUE(check.confirmed) << reply[0] << ": " << check.reason;

    const std::string badTime = "ERROR YXSOLVE needs a time in milliseconds, 1 to 3600000";
    EXPECT_EQ(engine.exchange({"YXSOLVE", "YXSOLVE 0", "YXSOLVE -5", "YXSOLVE 10 20", "YXSOLVE soon"}),
              (Lines{badTime, badTime, badTime, badTime, badTime}));
    // Two lone stones: nothing to prove with, and the solver says so.
    EXPECT_EQ(engine.exchange({"START 15", "YXBOARD", "7,7,1", "8,8,2", "DONE", "YXSOLVE 2000"}),
              (Lines{"OK", "SOLVE none found (no VCF, no VCT)"}));
    EXPECT_EQ(engine.finish(), 0);
}

TEST(SolveCommand, RefusedWithAnErrorLineWhileASearchRuns) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 2000", "YXBOARD", "7,7,2", "8,8,1", "6,8,2", "DONE"}),
              Lines{"OK"});
    engine.send("TURN 9,6");
    engine.send("YXSOLVE 100");
    const Answer answer = readAnswer(engine);
    ASSERT_TRUE(answer.move);
    EXPECT_EQ(lineStartingWith(answer.before, "ERROR"), "ERROR YXSOLVE refused while a search runs");
    EXPECT_EQ(lineStartingWith(answer.before, "SOLVE"), "");
    EXPECT_EQ(engine.finish(), 0);
}

}  // namespace
