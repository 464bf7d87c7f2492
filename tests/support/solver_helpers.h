// The threat solver as the checker's source of attacker moves, and lines as text.
#pragma once

#include <string>
#include <vector>

#include "solver/threat_solver.h"
#include "solver/win_checker.h"

namespace vostrel::test {

// The first move of the solver's win from a position off the claimed line.
inline AttackerAnswer solverAnswer(ThreatSolver& solver, SolveLimits limits) {
    return [&solver, limits](Position& pos) {
        const SolveResult r = solver.solve(pos, limits);
        return r.outcome == SolveOutcome::Win ? r.line.front() : Square(SQUARE_MASK);
    };
}

inline std::string lineText(const std::vector<Square>& line) {
    std::string text;
    for (Square s : line) {
        if (!text.empty()) text.append(" ");
        text.append(std::to_string(xOf(s))).append(",").append(std::to_string(yOf(s)));
    }
    return text;
}

}  // namespace vostrel::test
