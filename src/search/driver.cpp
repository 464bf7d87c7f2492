#include "search/driver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "search/answer.h"
#include "search/host.h"
#include "search/parameters.h"
#include "search/report.h"
#include "search/root_moves.h"
#include "search/root_solver.h"
#include "search/search.h"
#include "search/tt.h"

namespace vostrel {

namespace {

constexpr int MAX_ITERATION_DEPTH = MAX_SEARCH_PLY - 1;
constexpr auto WAIT_STEP = std::chrono::milliseconds(1);
// The watch never ends a search sooner than this many ms after its iterations
// begin (preparing the root may already have used up a spent clock): with no
// time at all the node-counted clock check still lets the first iteration rank
// the root moves, and the watch only catches a stall.
constexpr int64_t MIN_WATCHED_TIME = 5;

size_t multiPVCount(const SearchThread& t) {
    return size_t(std::min<uint64_t>(t.limits.multiPV, t.rootCandidates.size()));
}

bool stopped() { return threadPool.stopRequested(); }

// A time-managed search, or any search with a single root move, asks the clock
// after every iteration.
bool timeDecisionApplies(const SearchThread& main) {
    const SearchLimits& l = main.limits;
    const bool managed = l.depth == 0 && l.nodes == 0 && l.fixedMoveTime == 0 && l.winLimit == 0 &&
                         l.untimed == 0;
    return managed || main.rootCandidates.size() == 1;
}

// What the main thread does after an iteration: stability, win limits, time.
void afterIteration(SearchThread& main, int value, Move& lastBest, double& timeFactor) {
    const Move best = main.rootCandidates[0].pv[0];
    if (best != lastBest) main.bestMoveStableSince = main.iterationDepth;
    lastBest = best;

    const int winLimit = main.limits.winLimit;
    if (winLimit != 0 && value >= SCORE_WIN_THRESHOLD && 2 * winLimit >= SCORE_WIN - value)
        threadPool.requestStop();

    // A proven result that deeper iterations can no longer change.
    if (main.iterationDepth > main.maxPlyReached + 2 && std::abs(value) >= SCORE_WIN_THRESHOLD &&
        !main.ponder.load())
        threadPool.requestStop();

    if (timeDecisionApplies(main) && !stopped() && !main.stopAfterPonder.load()) {
        IterationOutcome outcome;
        outcome.elapsed = nowMs() - main.limits.startTime;
        outcome.value = value;
        outcome.previousScore = main.previousScore;
        outcome.rootFailedLow = main.rootFailedLow;
        outcome.bestMoveStableSince = main.bestMoveStableSince;
        outcome.finishedDepth = main.finishedDepth;
        outcome.bestMoveSwitches = main.bestMoveSwitches;
        outcome.lastTimeFactor = main.lastTimeFactor;
        outcome.singleRootMove = main.rootCandidates.size() == 1;
        const TimeDecision decision = iterationTimeDecision(main.timeControl, outcome);
        timeFactor = decision.timeFactor;
        if (decision.stop) {
            // A ponder search goes on until the ponder move is played or it is stopped.
            if (main.ponder.load())
                main.stopAfterPonder.exchange(true);
            else
                threadPool.requestStop();
        }
    }
}

// The answer, its lines and its report come from one thread: a helper's
// result becomes the main thread's.
void adoptAnswerThread(SearchThread& main, SearchThread& chosen) {
    if (&chosen == &main) return;
    std::swap(main.rootCandidates, chosen.rootCandidates);
    main.pvLine = chosen.pvLine;
    main.iterationDepth = chosen.iterationDepth;
    main.finishedDepth = chosen.finishedDepth;
    main.maxPlyReached = chosen.maxPlyReached;
}

void reportIteration(SearchThread& main, int alpha, int beta) {
    if (main.host) main.host->iterationFinished(iterationReport(main, main.iterationDepth, alpha, beta));
}

}  // namespace

bool skipsDepth(int threadIndex, int depth) {
    if (threadIndex == 0) return false;
    int phase = (threadIndex - 1) % 20;
    int size = 1;
    while (phase >= 2 * size) {
        phase -= 2 * size;
        ++size;
    }
    return ((depth + phase) / size) % 2 != 0;
}

void iterate(SearchThread& t) {
    Position& pos = *t.position;
    const SearchParameters& sp = searchParams;
    t.resetStack();
    t.finishedDepth = 0;
    if (t.isMain()) {
        t.rootFailedLow = false;
        t.bestMoveSwitches = 0;
    }
    t.evalOffset = sp.evalOffsetBase;
    const size_t multiPV = multiPVCount(t);
    const int maxDepth =
        std::max(1, int(pos.xSize * pos.ySize) - 1 - int(pos.moveCount));

    std::vector<RootCandidate>& candidates = t.rootCandidates;
    int value = 0;
    int alpha = -SCORE_INFINITE;
    int beta = SCORE_INFINITE;
    Move lastBest = NO_MOVE;
    double timeFactor = t.lastTimeFactor;
    for (;;) {
        ++t.iterationDepth;
        if (t.iterationDepth > MAX_ITERATION_DEPTH || stopped() || t.iterationDepth > maxDepth ||
            (t.limits.depth != 0 && t.iterationDepth > t.limits.depth))
            break;
        if (skipsDepth(t.index, t.iterationDepth)) continue;
        if (t.isMain()) {
            t.bestMoveSwitches *= sp.switchDecayPermille / 1000.0;
            t.rootFailedLow = false;
        }
        for (RootCandidate& rc : candidates) rc.previousScore = rc.score;

        for (t.pvLine = 0; t.pvLine < multiPV && !stopped(); ++t.pvLine) {
            int delta = sp.aspirationDelta;
            alpha = -SCORE_INFINITE;
            beta = SCORE_INFINITE;
            if (t.iterationDepth >= sp.aspirationDepth) {
                const int p = candidates[t.pvLine].previousScore;
                t.evalOffset = sp.evalOffsetBase + (sp.evalOffsetSwing * p) / (std::abs(p) + sp.evalOffsetScale);
                alpha = std::max(p - sp.aspirationDelta, -SCORE_INFINITE);
                beta = std::min(p + sp.aspirationDelta, SCORE_INFINITE);
            }
            int failHighCount = 0;
            for (;;) {
                // A fail high is searched again one ply deeper.
                const int depth = std::max(1, t.iterationDepth + (failHighCount > 0 ? 1 : 0));
                value = searchPV(t, pos, t.rootEntry(), alpha, beta, depth);
                sortRootCandidates(candidates.begin() + t.pvLine, candidates.end());
                if (stopped()) break;
                if (value <= alpha) {
                    beta = (alpha + beta) / 2;
                    alpha = std::max(value - delta, -SCORE_INFINITE);
                    failHighCount = 0;
                    if (t.isMain()) {
                        t.rootFailedLow = true;
                        t.stopAfterPonder.exchange(false);
                    }
                } else if (value >= beta) {
                    alpha = (alpha + beta) / 2;
                    beta = std::min(value + delta, SCORE_INFINITE);
                    ++failHighCount;
                } else {
                    break;
                }
                delta += delta / sp.aspirationGrowthDivisor + sp.aspirationGrowthAdd;
            }
            sortRootCandidates(candidates.begin(), candidates.begin() + t.pvLine + 1);
        }
        if (!stopped()) t.finishedDepth = t.iterationDepth;

        if (t.isMain()) {
            // A proven result is the answer (a ponder search waits with it);
            // before the time decision, which ends a search with one root move.
            if (!stopped() && solveAtRoot(t) != RootProof::NONE) {
                if (!t.ponder.load()) threadPool.requestStop();
                break;
            }
            afterIteration(t, value, lastBest, timeFactor);
            if (t.finishedDepth == t.iterationDepth) reportIteration(t, alpha, beta);
        }
    }
    if (t.isMain()) t.lastTimeFactor = timeFactor;
}

void thinkHelper(SearchThread& helper) {
    // A helper's statistics carry over from search to search (clearing 8 MB
    // per thread would cost every move milliseconds); the benchmark and the
    // swap searches clear them, and a resize makes them fresh.
    helper.maxPlyReached = 0;
    iterate(helper);
    helper.publishNodes();
}

void thinkMain(SearchThread& main) {
    SearchHost* host = main.host;
    if (host) host->setSearching(true);
    main.statistics->clear();
    main.previousScore = SCORE_INFINITE;
    main.lastTimeFactor = 1.0;
    main.rootWinEffort = main.rootRefuteEffort = RootProofEffort{};

    Position& pos = *main.position;
    const int stones = int(pos.moveCount);
    main.limits.movesRemaining = movesToGo(main.limits.expectedLength, stones);
    planTime(main.timeControl, main.limits, stones, main.limits.gameStartCount,
             host && host->isPondering());

    if (!main.rootCandidates.empty()) {
        // Before the helpers start: they store with the new generation too.
        transpositionTable.nextGeneration();
        threadPool.startHelpers();
        // The clock is also watched from outside: a search whose nodes stall
        // still ends on time.
        const int64_t limit = stopTime(main.limits, main.timeControl);
        if (limit != UNPLANNED_TIME)
            threadPool.deadlineWatch.arm(std::max(main.limits.startTime + limit, nowMs() + MIN_WATCHED_TIME),
                                         main.ponder, threadPool.stop);
        iterate(main);
    }

    // A ponder or untimed search answers only once it is stopped or the ponder
    // move is played; sleep meanwhile instead of spinning.
    while (!stopped() && (main.ponder.load() || main.limits.untimed != 0))
        std::this_thread::sleep_for(WAIT_STEP);
    threadPool.deadlineWatch.disarm();
    threadPool.requestStop();
    threadPool.awaitHelpers();
    adoptAnswerThread(main, threadPool.answerThread());

    // Only a move the answering side may play leaves the search; an engine
    // that answers has one whenever an empty square is left.
    const uint32_t colour = main.limits.answerColour != 0 ? main.limits.answerColour : pos.sideToMove();
    const AnswerSource source =
        settleAnswer(pos, main.rootCandidates, colour, host != nullptr, main.limits.excludedSquares);

    RootCandidate& best = main.rootCandidates[0];
    const Move move = best.pv[0];
    main.previousScore = best.score;
    if (move != NO_MOVE && best.pv.size() == 1) extendPonderMove(best, pos);
    if (!host) return;

    SearchAnswer answer;
    answer.move = move;
    answer.expectedReply = best.pv.size() > 1 ? best.pv[1] : NO_MOVE;
    answer.score = best.score;
    answer.depth = main.iterationDepth;
    answer.ranked = source == AnswerSource::RANKED;
    answer.exclusionsIgnored = source == AnswerSource::FALLBACK_EXCLUDED;
    answer.root = &pos;
    answer.report = iterationReport(main, main.iterationDepth, -SCORE_INFINITE, SCORE_INFINITE);
    host->searchEnded(answer);
}

bool extendPonderMove(RootCandidate& candidate, Position& pos) {
    const Move move = candidate.pv[0] & PLAIN_MOVE_MASK;
    if (squareOfMove(move) == 0) return false;
    bool extended = false;
    pos.doMove(move);
    const ProbeResult probe = transpositionTable.probe(pos.key());
    if (probe.found) {
        const Move reply = probe.entry.move & PLAIN_MOVE_MASK;
        for (Move m : generateRootMoves(pos)) {
            if ((m & PLAIN_MOVE_MASK) == reply && reply != NO_MOVE) {
                candidate.pv.push_back(reply);
                extended = true;
                break;
            }
        }
    }
    pos.undoMove(move);
    return extended;
}

}  // namespace vostrel
