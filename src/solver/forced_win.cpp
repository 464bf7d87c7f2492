/*
 * Looks for a forced win of the side to move in two solver runs that share one budget. The
 * continuous-four run gets a quarter of the nodes and time; the fours-and-threes run, if the first
 * did not win and nothing stopped it, gets what remains. The result keeps the line and kind of the
 * last run and records which kinds were proven absent.
 */
#include "solver/forced_win.h"

#include <algorithm>
#include <chrono>

namespace vostrel {

namespace {

// Continuous fours get this part of the budget first: their proofs are the
// cheap ones, and a table entry makes a repeated disproof free.
constexpr uint64_t VCF_SHARE_DIVISOR = 4;

int64_t millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ForcedWin findForcedWin(ThreatSolver& solver, Position& pos, const ForcedWinLimits& limits) {
    const auto start = std::chrono::steady_clock::now();
    const bool timed = limits.timeMs != 0;
    ForcedWin win;
    SolveLimits solve;
    solve.stop = limits.stop;
    solve.kind = ThreatKind::VCF;
    solve.maxNodes = std::max<uint64_t>(1, limits.maxNodes / VCF_SHARE_DIVISOR);
    // With timeMs 3 the quarter rounds to 0, so 1 ms is given instead; a limit of 0 stays 0, which
    // means untimed.
    solve.timeMs = timed ? std::max<int64_t>(1, limits.timeMs / int64_t(VCF_SHARE_DIVISOR)) : 0;
    SolveResult r = solver.solve(pos, solve);
    win.nodes = r.nodes;
    win.noVcf = r.outcome == SolveOutcome::NoWin;
    const bool stopped = limits.stop && limits.stop->load(std::memory_order_relaxed);
    // With 1000 nodes and 250 spent, the second run gets 750; with none left it is skipped.
    if (r.outcome != SolveOutcome::Win && !stopped && limits.maxNodes > win.nodes) {
        solve.kind = ThreatKind::VCT;
        solve.maxNodes = limits.maxNodes - win.nodes;
        if (timed) solve.timeMs = std::max<int64_t>(1, limits.timeMs - millisecondsSince(start));
        r = solver.solve(pos, solve);
        win.nodes += r.nodes;
        win.noVct = r.outcome == SolveOutcome::NoWin;
    }
    if (r.outcome == SolveOutcome::Win) {
        win.found = true;
        win.kind = solve.kind;
        win.line = r.line;
    }
    return win;
}

}  // namespace vostrel
