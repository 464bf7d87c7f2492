// A forced win of the side to move within a time limit: continuous fours
// first, then fours and threes with the time left.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/threat_solver.h"

namespace vostrel {

struct ForcedWin {
    bool found = false;
    ThreatKind kind = ThreatKind::VCF;  // of the line, when found
    std::vector<Square> line;
    bool noVcf = false;  // proven: there is no continuous-four win
    bool noVct = false;  // proven: there is no win by fours and threes either
    uint64_t nodes = 0;
};

// The continuous-four search gets a quarter of the time, the other the rest.
ForcedWin findForcedWin(ThreatSolver& solver, Position& pos, int64_t timeMs,
                        const std::atomic<bool>* stop = nullptr);

inline const char* threatKindName(ThreatKind kind) { return kind == ThreatKind::VCF ? "VCF" : "VCT"; }

}  // namespace vostrel
