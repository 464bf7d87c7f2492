// A forced win of the side to move within node and time limits: continuous
// fours first, then fours and threes with what is left.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/threat_solver.h"

namespace vostrel {

// More nodes than any time limit lets the solver visit: the time decides.
constexpr uint64_t UNLIMITED_SOLVER_NODES = uint64_t(1) << 40;

struct ForcedWinLimits {
    uint64_t maxNodes = UNLIMITED_SOLVER_NODES;
    int64_t timeMs = 0;                       // 0: no time limit
    const std::atomic<bool>* stop = nullptr;  // ends the search too, when given
};

struct ForcedWin {
    bool found = false;
    ThreatKind kind = ThreatKind::VCF;  // of the line, when found
    std::vector<Square> line;
    bool noVcf = false;  // proven: there is no continuous-four win
    bool noVct = false;  // proven: there is no win by fours and threes either
    uint64_t nodes = 0;
};

// The continuous-four search gets a quarter of the nodes and of the time, the
// other one the rest. Proofs already in the solver's table are used.
ForcedWin findForcedWin(ThreatSolver& solver, Position& pos, const ForcedWinLimits& limits);

inline const char* threatKindName(ThreatKind kind) { return kind == ThreatKind::VCF ? "VCF" : "VCT"; }

}  // namespace vostrel
