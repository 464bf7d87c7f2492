/*
 * Builds the root move list from the candidate generator and runs a fixed-depth search over it.
 * Each iteration saves the candidates' scores and runs a full-window PV search from the thread's
 * root entry. It then reorders the candidates so the next iteration's root loop tries the best
 * move first.
 */
#include "search/root_search.h"

#include <algorithm>
#include <memory>

#include "movegen/candidate_moves.h"
#include "search/evaluate.h"
#include "search/search.h"
#include "search/tt.h"

namespace vostrel {

void setRootCandidates(SearchThread& thread, const Position& pos) {
    // Each generated move becomes one candidate whose PV holds just that move. The root loop of
    // the search visits only these squares.
    auto list = std::make_unique<CandidateMoveList>();
    generateCandidateMoves(pos, mustDefend(pos), *list);
    thread.rootCandidates.clear();
    for (const ScoredMove& sm : *list) {
        RootCandidate rc;
        rc.pv.push_back(sm.move);
        thread.rootCandidates.push_back(std::move(rc));
    }
}

int searchToDepth(SearchThread& thread, Position& pos, int depth) {
    thread.statistics->clear();
    thread.resetStack();
    thread.maxPlyReached = 0;
    thread.pvLine = 0;
    thread.bestMoveSwitches = 0;
    thread.evalOffset = ROOT_EVAL_OFFSET;
    transpositionTable.nextGeneration();
    setRootCandidates(thread, pos);
    if (thread.rootCandidates.empty()) return 0;

    int value = 0;
    for (int d = 1; d <= depth && !threadPool.stopRequested(); ++d) {
        // The saved score breaks ties in the sort below. Moves that fail low at the root all get
        // -SCORE_INFINITE, so they keep the order of the iteration before.
        for (RootCandidate& rc : thread.rootCandidates) rc.previousScore = rc.score;
        value = searchPV(thread, pos, thread.rootEntry(), -SCORE_INFINITE, SCORE_INFINITE, d);
        // The sort is stable, so moves equal in both scores keep the generator's order.
        std::stable_sort(thread.rootCandidates.begin(), thread.rootCandidates.end(),
                         [](const RootCandidate& a, const RootCandidate& b) {
                             return a.score != b.score ? a.score > b.score : a.previousScore > b.previousScore;
                         });
    }
    return value;
}

}  // namespace vostrel
