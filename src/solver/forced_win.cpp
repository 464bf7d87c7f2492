#include "solver/forced_win.h"

#include <algorithm>
#include <chrono>

namespace vostrel {

namespace {
constexpr int64_t VCF_SHARE_DIVISOR = 4;
constexpr uint64_t NODE_LIMIT = uint64_t(1) << 40;  // the time decides
}  // namespace

ForcedWin findForcedWin(ThreatSolver& solver, Position& pos, int64_t timeMs, const std::atomic<bool>* stop) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    ForcedWin win;
    solver.clear();
    SolveLimits limits;
    limits.maxNodes = NODE_LIMIT;
    limits.stop = stop;
    limits.kind = ThreatKind::VCF;
    limits.timeMs = std::max<int64_t>(1, timeMs / VCF_SHARE_DIVISOR);
    SolveResult r = solver.solve(pos, limits);
    win.nodes = r.nodes;
    win.noVcf = r.outcome == SolveOutcome::NoWin;
    if (r.outcome != SolveOutcome::Win) {
        const int64_t spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        limits.kind = ThreatKind::VCT;
        limits.timeMs = std::max<int64_t>(1, timeMs - spent);
        r = solver.solve(pos, limits);
        win.nodes += r.nodes;
        win.noVct = r.outcome == SolveOutcome::NoWin;
    }
    if (r.outcome == SolveOutcome::Win) {
        win.found = true;
        win.kind = limits.kind;
        win.line = r.line;
    }
    return win;
}

}  // namespace vostrel
