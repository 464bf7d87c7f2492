// Whole games between two engine processes, run the way a game manager runs
// them, with a referee for every answer and a clock on every answer. These
// tests take seconds each; ctest runs them under the label "slow".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_session.h"
#include "support/referee.h"
#include "support/timing.h"

using namespace vostrel;
using namespace vostrel::test;
using Clock = std::chrono::steady_clock;

namespace {

// How late an answer may come after the turn time, measured from the TURN.
constexpr Milliseconds ANSWER_GRACE = 100ms;

struct MatchRules {
    std::string startCommand;  // START or RECTSTART with the size
    uint32_t width;
    uint32_t height;
    int turnMs;                // INFO TIMEOUT_TURN
    int matchMs;               // INFO TIMEOUT_MATCH, and each player's clock at the start
    bool pondering = false;    // INFO PONDERING 1 for both engines
};

struct Player {
    EngineProcess engine;
    int64_t timeLeftMs = 0;
};

struct GameReport {
    Outcome outcome = Outcome::GOES_ON;
    int moves = 0;
    Milliseconds slowest{0};
    std::string slowestAt;  // "move n" of the slowest answer
};

// One answer: everything before the move must be a MESSAGE line.
std::string unexpectedLines(const Answer& answer) {
    std::string text;
    for (const std::string& line : answer.before)
        if (!line.starts_with("MESSAGE ")) text += line + "\n";
    return text;
}

// The first command of each engine: BEGIN on an empty board, otherwise a
// BOARD block with the stones so far, who 1 for the engine's own.
Lines firstCommandOf(int player, const std::vector<MovePoint>& stones) {
    if (stones.empty()) return {"BEGIN"};
    Lines block = {"BOARD"};
    for (size_t i = 0; i < stones.size(); ++i)
        block.push_back(moveText(stones[i]) + (int(i % 2) == player ? ",1" : ",2"));
    block.push_back("DONE");
    return block;
}

// Plays one game from the opening stones (the first player's first); the
// players then alternate. Each engine hears of the game at its first move:
// BEGIN, BOARD, or (the second player on a one-stone opening) START and TURN.
// Stops at the first fault, which it reports as a test failure.
GameReport playGame(const MatchRules& rules, const std::vector<MovePoint>& opening = {}) {
    Player players[2];
    for (Player& p : players) {
        Lines setUp = {rules.startCommand, "INFO TIMEOUT_TURN " + std::to_string(rules.turnMs),
                       "INFO TIMEOUT_MATCH " + std::to_string(rules.matchMs)};
        if (rules.pondering) setUp.push_back("INFO PONDERING 1");
        EXPECT_EQ(p.engine.exchange(setUp), Lines{"OK"});
        p.timeLeftMs = rules.matchMs;
    }
    Referee referee(rules.width, rules.height);
    GameReport report;
    std::vector<MovePoint> stones;
    for (const MovePoint& m : opening) {
        EXPECT_EQ(referee.fault(m), "") << "opening";
        referee.play(m);
        stones.push_back(m);
    }
    bool told[2] = {false, false};
    for (int n = int(stones.size());; ++n) {
        const int mover = n % 2;
        Player& p = players[mover];
        p.engine.send("INFO TIME_LEFT " + std::to_string(p.timeLeftMs));
        // A one-stone game reaches the second player as a TURN on an empty board.
        const Lines command = told[mover] || stones.size() == 1 ? Lines{"TURN " + moveText(stones.back())}
                                                                 : firstCommandOf(mover, stones);
        told[mover] = true;
        const auto sent = Clock::now();
        for (const std::string& line : command) p.engine.send(line);
        const Answer answer = readAnswer(p.engine);
        const auto taken = std::chrono::duration_cast<Milliseconds>(Clock::now() - sent);
        if (!answer.move) {
            ADD_FAILURE() << "no answer at move " << n + 1;
            return report;
        }
        EXPECT_EQ(unexpectedLines(answer), "") << "move " << n + 1;
        if (taken > report.slowest) {
            report.slowest = taken;
            report.slowestAt = "move " + std::to_string(n + 1);
        }
        p.timeLeftMs -= taken.count();

        const std::string fault = referee.fault(*answer.move);
        if (!fault.empty()) {
            ADD_FAILURE() << "move " << n + 1 << ": " << fault;
            return report;
        }
        report.outcome = referee.play(*answer.move);
        report.moves = referee.moves();
        if (report.outcome != Outcome::GOES_ON) break;
        stones.push_back(*answer.move);
    }
    for (Player& p : players) EXPECT_EQ(p.engine.finish(), 0);
    return report;
}

void expectCompleteGame(const MatchRules& rules, const std::vector<MovePoint>& opening = {}) {
    const GameReport report = playGame(rules, opening);
    EXPECT_NE(report.outcome, Outcome::GOES_ON);
    // Release promises the grace; a sanitizer build only has to finish the game.
    if (!SANITIZED_BUILD) {
        EXPECT_LE(report.slowest, Milliseconds(rules.turnMs) + ANSWER_GRACE) << "at " << report.slowestAt;
    }
    std::printf("%zu opening stones, %d moves, ended by %s, slowest answer %lld ms (%s)\n", opening.size(),
                report.moves, report.outcome == Outcome::FIVE ? "a five" : "a full board",
                static_cast<long long>(report.slowest.count()), report.slowestAt.c_str());
}

}  // namespace

// Openings as a manager would set them: one stone (the second player then
// learns of the game by a TURN on an empty board) and three stones.
const std::vector<MovePoint> ONE_STONE = {{7, 7}};
const std::vector<MovePoint> THREE_STONES = {{7, 7}, {8, 6}, {9, 5}};
const std::vector<MovePoint> OFF_CENTRE = {{4, 9}, {5, 9}, {3, 11}};

TEST(WholeGames, SquareBoard) {
    const MatchRules rules = {"START 15", 15, 15, 150, 60000};
    expectCompleteGame(rules);
    expectCompleteGame(rules, ONE_STONE);
    expectCompleteGame(rules, THREE_STONES);
}

TEST(WholeGames, SquareBoardWithPondering) {
    const MatchRules rules = {"START 15", 15, 15, 150, 60000, true};
    expectCompleteGame(rules);
    expectCompleteGame(rules, OFF_CENTRE);
}

TEST(WholeGames, RectangularBoard) {
    const MatchRules rules = {"RECTSTART 12,9", 12, 9, 150, 60000};
    expectCompleteGame(rules);
    expectCompleteGame(rules, {{2, 2}, {3, 3}, {2, 4}});
}

// With a turn time of one second and a clock that does not run short, no
// answer of 50 comes more than 50 ms late. The engine under test meets a fast
// opponent; a game that ends early is followed by another.
TEST(AnswerTime, FiftyAnswersWithinTheTurnTime) {
    constexpr int ANSWERS = 50;
    constexpr int TURN_MS = 1000;
    constexpr Milliseconds LATENESS_ALLOWED = 50ms;
    Milliseconds slowest{0};
    int answers = 0;
    for (int game = 0; answers < ANSWERS; ++game) {
        EngineProcess tested, opponent;
        ASSERT_EQ(tested.exchange({"START 15", "INFO TIMEOUT_TURN " + std::to_string(TURN_MS),
                                   "INFO TIMEOUT_MATCH 100000000", "INFO TIME_LEFT 100000000"}),
                  Lines{"OK"});
        ASSERT_EQ(opponent.exchange({"START 15", "INFO TIMEOUT_TURN 100", "INFO TIME_LEFT 100000000"}), Lines{"OK"});
        // The tested engine opens every other game.
        EngineProcess* toMove[2] = {game % 2 == 0 ? &tested : &opponent, game % 2 == 0 ? &opponent : &tested};
        Referee referee(15, 15);
        std::string lastMove;
        for (int n = 0; answers < ANSWERS; ++n) {
            EngineProcess& engine = *toMove[n % 2];
            const auto sent = Clock::now();
            engine.send(n == 0 ? "BEGIN" : "TURN " + lastMove);
            const Answer answer = readAnswer(engine);
            const auto taken = std::chrono::duration_cast<Milliseconds>(Clock::now() - sent);
            ASSERT_TRUE(answer.move) << "game " << game << " move " << n + 1;
            ASSERT_EQ(referee.fault(*answer.move), "") << "game " << game << " move " << n + 1;
            if (&engine == &tested) {
                ++answers;
                slowest = std::max(slowest, taken);
            }
            if (referee.play(*answer.move) != Outcome::GOES_ON) break;
            lastMove = moveText(*answer.move);
        }
    }
    if (!SANITIZED_BUILD) {
        EXPECT_LE(slowest, Milliseconds(TURN_MS) + LATENESS_ALLOWED);
    }
    std::printf("slowest of %d answers: %lld ms\n", answers, static_cast<long long>(slowest.count()));
}
