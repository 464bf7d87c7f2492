/*
 * Builds the main thread's iteration report from its limits, root candidates and the pool's node
 * count. Lines up to main.pvLine carry this depth and score. Later lines carry the previous
 * iteration's values, and only the line being searched gets a bound.
 */
#include "search/report.h"

#include <algorithm>

#include "search/thread.h"
#include "search/timeman.h"

namespace vostrel {

IterationReport iterationReport(const SearchThread& main, int depth, int alpha, int beta) {
    IterationReport report;
    // Asking for 3 lines with 2 root candidates gives 2.
    report.lineCount = size_t(std::min<uint64_t>(main.limits.multiPV, main.rootCandidates.size()));
    report.selectiveDepth = main.maxPlyReached;
    report.nodes = threadPool.nodesSearched();
    report.elapsed = nowMs() - main.limits.startTime;
    report.boardWidth = main.position->xSize;
    if (!main.rootCandidates.empty()) report.bestMove = main.rootCandidates[0].pv[0];
    for (size_t i = 0; i < report.lineCount; ++i) {
        const RootCandidate& rc = main.rootCandidates[i];
        const bool searched = i <= main.pvLine;
        if (!searched && depth == 1) continue;
        PVLineReport line;
        line.depth = searched ? depth : depth - 1;
        line.score = searched ? rc.score : rc.previousScore;
        if (i == main.pvLine) {
            // A score equal to beta counts as a lower bound, and a score equal to alpha as an
            // upper bound.
            if (line.score >= beta) line.bound = ScoreBound::LOWER;
            else if (line.score <= alpha) line.bound = ScoreBound::UPPER;
        }
        line.pv = rc.pv;
        report.lines.push_back(std::move(line));
    }
    return report;
}

}  // namespace vostrel
