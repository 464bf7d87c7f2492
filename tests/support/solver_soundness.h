// Solver wins over positions from random games, each replayed by the checker.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "support/movegen_helpers.h"
#include "support/solver_helpers.h"

namespace vostrel::test {

struct SoundnessRun {
    int games;
    uint64_t vcfNodes;  // node limits of the solver, per position
    uint64_t vctNodes;
};

struct SoundnessTally {
    int positions = 0;
    int wins = 0;
    int longWins = 0;  // lines of three attacker moves or more
};

// Games of 10 to 70 stones without a five square for either side, on a 15 x 15 board, Black (restricted) alternating
// between the two colours. Each final position is solved for VCF and VCT and
// every win is checked.
// Random moves next to the stones, never a five or a forbidden square.
inline void playQuietGame(Position& pos, std::mt19937& rng, int stones) {
    for (int k = 0; k < stones; ++k) {
        const uint32_t us = pos.sideToMove();
        std::vector<Square> choices;
        const std::vector<Square> all =
            pos.moveCount == 0 ? std::vector<Square>{pos.centreSquare()} : candidateSquaresFromStones(pos);
        for (Square s : all)
            if (pos.isEmpty(s) && pos.mayPlay(s, us) && pos.squareCode(s, us) != CODE_FIVE) choices.push_back(s);
        if (choices.empty()) return;
        pos.doMove(choices[rng() % choices.size()] | us);
    }
}

inline SoundnessTally checkRandomPositions(const SoundnessRun& run, uint32_t seed) {
    initTables();
    std::mt19937 rng(seed);
    auto pos = std::make_unique<Position>();
    ThreatSolver solver(18);
    SoundnessTally tally;
    for (int game = 0; game < run.games; ++game) {
        pos->create(15, 15);
        pos->setBlackSide(game % 2 ? OWN : OPPONENT);
        const int stones = 10 + int(rng() % 51);
        playQuietGame(*pos, rng, stones);
        // A five on the board, or a five square for either side, settles the position without a search.
        if (pos->count(OWN, CODE_FIVE_ON_BOARD) || pos->count(OPPONENT, CODE_FIVE_ON_BOARD) ||
            pos->count(OWN, CODE_FIVE) || pos->count(OPPONENT, CODE_FIVE))
            continue;
        ++tally.positions;
        for (ThreatKind kind : {ThreatKind::VCF, ThreatKind::VCT}) {
            SolveLimits limits;
            limits.kind = kind;
            limits.timeMs = 0;
            limits.maxNodes = kind == ThreatKind::VCF ? run.vcfNodes : run.vctNodes;
            solver.clear();
            const SolveResult r = solver.solve(*pos, limits);
            if (r.outcome != SolveOutcome::Win) continue;
            ++tally.wins;
            tally.longWins += r.line.size() >= 5;
            // The checker asks for moves off the line with a larger budget.
            SolveLimits answerLimits = limits;
            answerLimits.maxNodes *= 4;
            const CheckResult check = checkWin(*pos, r.line, solverAnswer(solver, answerLimits));
            EXPECT_TRUE(check.confirmed) << "game " << game << " " << (kind == ThreatKind::VCF ? "VCF " : "VCT ")
                                         << lineText(r.line) << ": " << check.reason;
        }
    }
    return tally;
}

}  // namespace vostrel::test
