// The threat solver inside the search, seen through the real binary: a forced
// win is answered with a win score and a line that holds against every
// defence, and the solver never makes an answer late.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "board/move_record.h"
#include "solver/win_checker.h"
#include "support/board_diagram.h"
#include "support/protocol_session.h"
#include "support/solver_helpers.h"
#include "support/timing.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

using Clock = std::chrono::steady_clock;

// Positions of the engine's own games (Black first, 15 x 15).
struct GamePosition {
    const char* name;
    const char* record;
};

// The stones of `record` as a BOARD block for the side to move there.
Lines boardBlock(const std::vector<Square>& stones) {
    Lines lines = {"BOARD"};
    for (size_t k = 0; k < stones.size(); ++k) {
        const bool sideToMoves = k % 2 == stones.size() % 2;
        lines.push_back(std::to_string(xOf(stones[k])) + "," + std::to_string(yOf(stones[k])) + "," +
                        (sideToMoves ? "1" : "2"));
    }
    lines.push_back("DONE");
    return lines;
}

std::unique_ptr<Position> positionOf(const std::vector<Square>& stones) {
    std::unique_ptr<Position> pos = positionFromDiagram({}, OWN, true, 15, 15);
    for (size_t k = 0; k < stones.size(); ++k) pos->doMove(stones[k] | (k % 2 ? OPPONENT : OWN));
    return pos;
}

// The score and the principal variation of a "MESSAGE depth ... ev +M9 ... pv Xa1 Ob2 ..." line.
struct Report {
    std::string score;
    std::vector<Square> pv;
};

Report lastReport(const Lines& lines) {
    Report report;
    for (const std::string& line : lines) {
        if (!line.starts_with("MESSAGE depth ")) continue;
        report = {};
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (word == "ev") words >> report.score;
            if (word != "pv") continue;
            // Moves like "Xm3": the colour, the column letter, the row from 0.
            while (words >> word && word.size() >= 3)
                report.pv.push_back(squareOf(uint32_t(word[1] - 'a'), uint32_t(std::stoi(word.substr(2)))));
        }
    }
    return report;
}

}  // namespace

TEST(RootProofEngine, AForcedWinIsAnsweredAtOnceWithItsCheckedLine) {
    // Wins by fours and threes that the search does not prove within its turn
    // by itself: its report shows an ordinary score.
    const GamePosition cases[] = {
        {"White to move, a win by fours and threes",
         "h8h9h10g8i9j10g9i10f7j8j9f8i7j6h7g7i5i8h5g5i4g6g4i6k6h4f6j5j4i3j7f10l5k4l3l2g11k7i11i12j11h11e11j12g10g12f"
         "12e13f13d10e9m9l10j2k1k12h12m12l12m10n3"},
        {"White to move, a longer win by fours and threes",
         "h8h9j10i9g9i7i8k9h6f8h7k8j9k10k7h5j11j12i5j6k4j4j7j8k11f5k6l5l11m11l10l12k5k3j5i6l7m8k12f7f6n7l13m14m10n9n"
         "10e6g8d7g4i4g6g10j13i14k13l9o6i13m9e7n8o7c7i11l8o11i12e5k14k15h11l15m13"},
    };
    // Long enough that a search ending on its clock is no answer "at once".
    constexpr Milliseconds TURN = 20000ms;
    for (const GamePosition& c : cases) {
        const std::vector<Square> stones = *parseRecord(c.record, 15, 15);
        // The solver's share is a part of the time the search has taken: a
        // generous one, so that a slow build on a busy machine still finds
        // the win before a one-move root ends the search. One thread: with
        // helpers the reported line can lose its last move (an open fault of
        // this switch, which is off by default).
        EngineProcess engine({.args = {"THREADS", "1", "PARAM", "rootWinPermille=2000"}});
        ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN " + std::to_string(TURN.count())}), Lines{"OK"});
        const Clock::time_point sent = Clock::now();
        for (const std::string& line : boardBlock(stones)) engine.send(line);
        const Answer answer = readAnswer(engine, TURN + REPLY_TIMEOUT);
        const auto took = Clock::now() - sent;
        ASSERT_TRUE(answer.move) << c.name;
        EXPECT_LT(took, TURN / 4) << c.name;

        const Report report = lastReport(answer.before);
        ASSERT_TRUE(report.score.starts_with("+M")) << c.name << ": " << report.score;
        ASSERT_FALSE(report.pv.empty()) << c.name;
        EXPECT_EQ(report.pv.front(), squareOf(uint32_t(answer.move->x), uint32_t(answer.move->y))) << c.name;
        // The distance counts the plies to the five: at least the line, which
        // ends with an attacker's move.
        const size_t distance = std::stoul(report.score.substr(2));
        EXPECT_EQ(report.pv.size() % 2, 1u) << c.name;
        EXPECT_GE(distance, report.pv.size()) << c.name;
        EXPECT_EQ(distance % 2, 1u) << c.name;

        std::unique_ptr<Position> pos = positionOf(stones);
        ThreatSolver solver(18);
        SolveLimits limits;
        limits.timeMs = 0;
        limits.maxNodes = 1'000'000;
        const CheckResult check = checkWin(*pos, report.pv, solverAnswer(solver, limits));
        EXPECT_TRUE(check.confirmed) << c.name << ": " << lineText(report.pv) << ": " << check.reason;
        EXPECT_EQ(engine.finish(), 0) << c.name;
    }
}

TEST(RootProofEngine, TheSolverKeepsAnswersWithinTheirTime) {
    // Threat-rich middle games where the solver, for either side, proves
    // nothing within the turn and runs after every iteration; a restricted
    // attacker's threat costs it the most (every square is tried as a defence).
    const GamePosition cases[] = {
        {"White to move among many threes",
         "h8h9i10j8g10f10h11i12k10g12j10h10i9k11i8i7j9l11k9"},
        {"White to move, a win by threes out of reach",
         "h8h9j10i9g9i7i8k9h6f8h7k8j9k10k7h5j11j12i5j6k4j4j7j8k11f5k6l5l11m11l10l12k5k3j5i6l7m8k12f7f6n7l13m14m10n9n"
         "10e6g8d7g4i4g6g10j13i14k13l9o6i13m9e7n8o7c7i11l8o11i12e5k14"},
        {"Black to move, its threes every square's business", "h8h9h10g8g9g10i10i9k10j10k11k9i7f10j9i11h12f11i8h7h11e12"},
    };
    struct Clocks {
        const char* name;
        Lines settings;
        Milliseconds bound;  // the time the answer is due
    } clocks[] = {
        {"turn time", {"INFO TIMEOUT_TURN 150"}, 150ms},
        {"game clock", {"INFO TIMEOUT_TURN 10000", "INFO TIMEOUT_MATCH 1000", "INFO TIME_LEFT 400"}, 400ms},
    };
    for (const Clocks& clock : clocks)
        for (const GamePosition& c : cases) {
            // Both purposes on, whatever their defaults.
            EngineProcess engine({.args = {"PARAM", "rootWinPermille=100", "PARAM", "rootRefutePermille=100"}});
            Lines setUp = {"START 15"};
            setUp.insert(setUp.end(), clock.settings.begin(), clock.settings.end());
            ASSERT_EQ(engine.exchange(setUp), Lines{"OK"});
            const Clock::time_point sent = Clock::now();
            for (const std::string& line : boardBlock(*parseRecord(c.record, 15, 15))) engine.send(line);
            const Answer answer = readAnswer(engine);
            const auto took = Clock::now() - sent;
            ASSERT_TRUE(answer.move) << clock.name << ", " << c.name;
            EXPECT_LE(took, clock.bound + ANSWER_LATENESS) << clock.name << ", " << c.name;
            EXPECT_EQ(engine.finish(), 0) << clock.name << ", " << c.name;
        }
}
