#include "search/root_solver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "search/parameters.h"
#include "search/score.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "solver/forced_win.h"
#include "solver/threat_rules.h"

namespace vostrel {

namespace {

// A solver node costs about as much time as this many search nodes (the
// search runs some 2000 nodes a millisecond, the solver 30 to 700, around 70
// when the attacker is restricted): node shares then stand for time shares.
constexpr uint64_t SEARCH_NODES_PER_SOLVER_NODE = 32;

int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// What a purpose with `permille` may still spend, having spent `spent`: its
// share of the main thread's search effort. Under a clock that is time (the
// time so far, never past the hard time); without one, nodes weighted by
// their cost, so that a search limited by depth or nodes stays repeatable.
// The search's stop flag ends the solver too. None when nothing is left.
std::optional<ForcedWinLimits> budgetFor(const SearchThread& main, int permille, const RootProofEffort& spent) {
    if (permille == 0) return std::nullopt;
    const int64_t hardStop = stopTime(main.limits, main.timeControl);
    if (hardStop == UNPLANNED_TIME) {
        const uint64_t nodes = ROOT_SOLVER_MIN_NODES +
                               main.position->nodes * uint64_t(permille) / (1000 * SEARCH_NODES_PER_SOLVER_NODE);
        if (nodes <= spent.nodes) return std::nullopt;
        return ForcedWinLimits{.maxNodes = nodes - spent.nodes, .stop = &threadPool.stop};
    }
    const int64_t elapsed = nowMicros() - main.limits.startTime * 1000;
    const int64_t micros = ROOT_SOLVER_MIN_MICROS + elapsed * permille / 1000 - spent.micros;
    const int64_t left = main.limits.startTime + hardStop - nowMs();
    if (micros <= 0 || left <= 0) return std::nullopt;
    return ForcedWinLimits{.timeMs = std::clamp<int64_t>(micros / 1000, 1, left), .stop = &threadPool.stop};
}

// A forced win of the side to move of `pos` within `budget`; what it costs
// goes to `spent`.
ForcedWin proveWin(SearchThread& main, Position& pos, const ForcedWinLimits& budget, RootProofEffort& spent) {
    const int64_t start = nowMicros();
    // The solver's moves are not the search's nodes.
    const uint64_t searchNodes = pos.nodes;
    ForcedWin win = findForcedWin(*main.solver, pos, budget);
    pos.nodes = searchNodes;
    spent.nodes += win.nodes;
    spent.micros += nowMicros() - start;
    return win;
}

// Plies from `pos` to the attacker's five along `line`: the line ends with
// the five; or with a four whose five square the defender may not take (the
// five follows the defender's move); or with a threat that no defence stops
// (then a double five square and the five).
int winDistance(Position& pos, const std::vector<Square>& line) {
    const uint32_t attacker = pos.sideToMove();
    uint32_t colour = attacker;
    for (Square s : line) {
        pos.doMove(s | colour);
        colour = otherColour(colour);
    }
    Square fives[2];
    const int rest = pos.count(attacker, CODE_FIVE_ON_BOARD) ? 0 : fiveSquares(pos, attacker, fives) ? 2 : 4;
    for (auto s = line.rbegin(); s != line.rend(); ++s) {
        colour = otherColour(colour);
        pos.undoMove(*s | colour);
    }
    return int(line.size()) + rest;
}

std::vector<Move> movesOf(const std::vector<Square>& line, uint32_t first) {
    std::vector<Move> moves;
    uint32_t colour = first;
    for (Square s : line) {
        moves.push_back(s | colour);
        colour = otherColour(colour);
    }
    return moves;
}

std::vector<RootCandidate>::iterator candidateOn(std::vector<RootCandidate>& candidates, Square s) {
    return std::find_if(candidates.begin(), candidates.end(),
                        [s](const RootCandidate& rc) { return squareOfMove(rc.pv.front()) == s; });
}

// Puts the winning line in front; false when the limits leave its first move out.
bool takeWin(SearchThread& main, Position& pos, const std::vector<Square>& line) {
    std::vector<RootCandidate>& candidates = main.rootCandidates;
    const auto rc = candidateOn(candidates, line.front());
    if (rc == candidates.end()) return false;
    rc->score = SCORE_WIN - winDistance(pos, line);
    rc->pv = movesOf(line, pos.sideToMove());
    std::rotate(candidates.begin(), rc, rc + 1);
    return true;
}

// Looks for the opponent's win after the best root move (the iteration's first). A refuted move
// leaves the candidates; the last one stays, scored as the loss it is.
RootProof refuteBestMove(SearchThread& main, Position& pos, const ForcedWinLimits& budget) {
    std::vector<RootCandidate>& candidates = main.rootCandidates;
    RootCandidate& best = candidates.front();
    const Move move = best.pv.front() & PLAIN_MOVE_MASK;
    pos.doMove(move);
    const ForcedWin r = proveWin(main, pos, budget, main.rootRefuteEffort);
    const int distance = r.found ? winDistance(pos, r.line) : 0;
    pos.undoMove(move);
    if (distance == 0) return RootProof::NONE;
    if (candidates.size() > 1) {
        // The next move failed low against the refuted one's score, unless it
        // has one of its own: it is worth that much at most.
        const int refutedScore = best.score;
        candidates.erase(candidates.begin());
        if (candidates.front().score == -SCORE_INFINITE) candidates.front().score = refutedScore;
        return RootProof::NONE;
    }
    best.score = distance + 1 - SCORE_WIN;
    best.pv = movesOf(r.line, otherColour(pos.sideToMove()));
    best.pv.insert(best.pv.begin(), move);
    return RootProof::LOSS;
}

}  // namespace

bool rootProofsOn() { return searchParams.rootWinPermille != 0 || searchParams.rootRefutePermille != 0; }

uint64_t rootSolverMemoryBytes() { return rootProofsOn() ? ThreatSolver::memoryBytes(ROOT_SOLVER_TABLE_BITS) : 0; }

void prepareRootSolver(SearchThread& main) {
    if (rootProofsOn() && !main.solver) main.solver = std::make_unique<ThreatSolver>(ROOT_SOLVER_TABLE_BITS);
}

void clearRootProofs(SearchThread& main) {
    if (main.solver) main.solver->clear();
}

RootProof solveAtRoot(SearchThread& main) {
    const SearchParameters& sp = searchParams;
    const SearchLimits& limits = main.limits;
    Position& pos = *main.position;
    // A multi-line search ranks moves, a win-limit search asks for a short win
    // only, and another colour's answer is not the side to move's win.
    if (!main.solver || main.rootCandidates.empty() || limits.multiPV != 1 || limits.winLimit != 0 ||
        (limits.answerColour != 0 && limits.answerColour != pos.sideToMove()))
        return RootProof::NONE;

    // The solver runs once an iteration has ranked the moves, and only while
    // the search has not proven the value itself: the search's proofs come in
    // order of length, the solver's line is a win but seldom the shortest.
    if (main.finishedDepth == 0 || std::abs(main.rootCandidates.front().score) >= SCORE_WIN_THRESHOLD)
        return RootProof::NONE;
    if (const std::optional<ForcedWinLimits> budget = budgetFor(main, sp.rootWinPermille, main.rootWinEffort)) {
        const ForcedWin r = proveWin(main, pos, *budget, main.rootWinEffort);
        if (r.found && takeWin(main, pos, r.line)) return RootProof::WIN;
    }
    if (threadPool.stopRequested()) return RootProof::NONE;
    if (const std::optional<ForcedWinLimits> budget = budgetFor(main, sp.rootRefutePermille, main.rootRefuteEffort))
        return refuteBestMove(main, pos, *budget);
    return RootProof::NONE;
}

}  // namespace vostrel
