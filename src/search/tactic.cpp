/*
 * Searches below the main search's horizon. leaf settles a position from the table, the threat
 * check and its static evaluation without trying moves. tactic follows moves stronger than a three
 * and tries only the defence sequence. Replies of a three or less go to leaf, stronger ones back
 * to tactic. Moves are pushed deferred, so a child cut off by the table never places the stone;
 * otherwise the child applies it before its threat check or evaluation. Both come in PV and
 * zero-window forms.
 */
#include "search/tactic.h"

#include <algorithm>

#include "movegen/selector.h"
#include "search/evaluate.h"
#include "search/parameters.h"
#include "search/search.h"
#include "search/search_common.h"
#include "search/thread.h"
#include "search/tt.h"

namespace vostrel {

namespace {

template <bool PvNode>
int leaf(SearchThread& thread, Position& pos, SearchStackEntry* ss, int beta, int depth) {
    ss->currentMove = 0;
    (ss + 2)->historyScore = 0;
    if constexpr (PvNode) {
        // A PV node starts with its own line empty, so the parent copies nothing stale from it.
        if (ss->pv) ss->pv[0] = 0;
        (ss + 1)->pv = nullptr;
        thread.maxPlyReached = std::max(thread.maxPlyReached, ss->ply);
    }
    if (ss->ply >= MAX_SEARCH_PLY) {
        // A tactic parent may have left its move pending; the evaluation needs it on the board.
        pos.applyDeferredMove();
        return evaluate(pos, thread.evalOffset, *thread.network);
    }
    // Too many stones score a draw before any table probe.
    if (pos.moveCount > MAX_SEARCH_STONES) return 0;

    const uint64_t key = pos.key();
    ProbeResult probe = transpositionTable.probe(key);
    if constexpr (!PvNode) {
        int v = tableCutoffValue(probe, depth, beta, ss->ply);
        if (v != SCORE_NONE) return v;
    }
    // The threat check and the evaluation need the deferred stone on the board.
    pos.applyDeferredMove();
    if (int distance = threatCheck(pos)) {
        int score = provenScore(distance, ss->ply);
        transpositionTable.storeProven(probe.slot, key, score, depth, ss->ply);
        return score;
    }

    if (probe.found) {
        const HashEntry& e = probe.entry;
        ss->staticEval = e.eval != SCORE_NONE ? e.eval : evaluate(pos, thread.evalOffset, *thread.network);
        int v = ss->staticEval;
        int tableValue = fromStoredScore(e.value, ss->ply);
        // The table value replaces the evaluation when it is deep enough and not beyond
        // ±SCORE_WIN, and when its bound points the right way.
        if (e.storedDepth() >= depth && tableValue >= -SCORE_WIN && tableValue <= SCORE_WIN &&
            (e.bound & (tableValue > v ? LOWER_BOUND : UPPER_BOUND)))
            v = tableValue;
        if (v >= beta) return v;
        // A stand-pat value below beta is stored as an upper bound with no move.
        transpositionTable.storeResult(probe.slot, key, v, UPPER_BOUND, depth, 0, ss->staticEval, ss->ply);
        return v;
    }
    // After a null move the evaluation is the tempo term minus the parent's.
    int v = (ss - 1)->currentMove == NULL_MOVE ? searchParams.nullMoveEvalTempo - (ss - 1)->staticEval : evaluate(pos, thread.evalOffset, *thread.network);
    ss->staticEval = v;
    if (v >= beta)
        transpositionTable.storeStandPat(probe.slot, key, v, ss->ply);
    else
        transpositionTable.storeResult(probe.slot, key, v, UPPER_BOUND, depth, 0, v, ss->ply);
    return v;
}

template <bool PvNode>
int tactic(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth) {
    Move childPv[MAX_PV_LENGTH];

    ss->currentMove = 0;
    (ss + 2)->historyScore = 0;
    if constexpr (PvNode) {
        if (ss->pv) ss->pv[0] = 0;
        (ss + 1)->pv = nullptr;
        thread.maxPlyReached = std::max(thread.maxPlyReached, ss->ply);
    }
    // Unlike leaf, tactic scores the ply limit as a draw rather than evaluating.
    if (pos.moveCount > MAX_SEARCH_STONES || ss->ply >= MAX_SEARCH_PLY) return 0;

    const uint64_t key = pos.key();
    ProbeResult probe = transpositionTable.probe(key);
    if constexpr (!PvNode) {
        int v = tableCutoffValue(probe, depth, beta, ss->ply);
        if (v != SCORE_NONE) return v;
    }
    pos.applyDeferredMove();
    if (int distance = threatCheck(pos)) {
        int score = provenScore(distance, ss->ply);
        transpositionTable.storeProven(probe.slot, key, score, depth, ss->ply);
        return score;
    }

    // A tactic node has no static evaluation, so a main-search node two plies below it counts as
    // improving.
    ss->staticEval = SCORE_NONE;
    const Move ttMove = probe.found ? usableTableMove(pos, probe.entry.move) : 0;
    // Only the defence sequence is generated, with no killer or reply move.
    MoveSelector selector(pos, pairHistoryRowsAt(ss), thread.statistics.get(), ttMove, 0, 0,
                          MoveSelector::Sequence::Defence);
    const uint32_t us = pos.sideToMove();
    const bool restrictedToMove = pos.isRestricted(us);
    int bestValue = -SCORE_INFINITE;
    Move bestMove = 0;
    int searchedMoves = 0;

    while (Move m = selector.nextMove(false)) {
        m = withColour(m, us);
        const Square sq = squareOfMove(m);
        if (!pos.mayPlay(sq, us, restrictedToMove)) continue;
        const int g = pos.squareCode(sq, us);

        // The child applies the move only if the table does not answer it first.
        transpositionTable.prefetch(key ^ stoneKey(m));
        ss->currentMove = m;
        ss->pairHistoryRow = thread.statistics->pairHistoryRowOf(m);
        // The move is pushed deferred; the child places it only if its table probe does not answer
        // first.
        pos.pushDeferredMove(m & PLAIN_MOVE_MASK);
        ++searchedMoves;
        if constexpr (PvNode) {
            childPv[0] = 0;
            (ss + 1)->pv = childPv;
        }

        int value;
        if (g <= CODE_THREE) {
            (ss + 1)->currentMove = 0;
            (ss + 3)->historyScore = 0;
            // The ply and stone limits are checked here for leaf replies. At the ply limit the
            // deferred move is applied so the evaluation sees it.
            if ((ss + 1)->ply >= MAX_SEARCH_PLY) {
                pos.applyDeferredMove();
                value = -evaluate(pos, thread.evalOffset, *thread.network);
            } else if (pos.moveCount > MAX_SEARCH_STONES) {
                value = 0;
            } else {
                value = PvNode ? -leafPV(thread, pos, ss + 1, -alpha, depth - 1) : -leafZW(thread, pos, ss + 1, -alpha, depth - 1);
            }
        } else {
            value = PvNode ? -tacticSearchPV(thread, pos, ss + 1, -beta, -alpha, depth - 1)
                           : -tacticSearchZW(thread, pos, ss + 1, -beta, -alpha, depth - 1);
        }
        pos.undoMove(m & PLAIN_MOVE_MASK);

        if (value > bestValue) {
            if (value > alpha) {
                if constexpr (PvNode) copyPv(ss->pv, m, childPv);
                // A zero-window node returns on any value above alpha. A PV node returns only at
                // beta; both store a lower bound with the move.
                if (!PvNode || value >= beta) {
                    ss->historyScore = std::max(ss->historyScore, 0);
                    transpositionTable.storeResult(probe.slot, key, value, LOWER_BOUND, depth, m, SCORE_NONE,
                                                   ss->ply);
                    return value;
                }
                bestMove = m;
                alpha = value;
            }
            bestValue = value;
        }
    }

    // No reply at all means the threat cannot be answered. The node is lost at its ply; at ply 7
    // that is -31993.
    if (searchedMoves == 0) return ss->ply - SCORE_WIN;  // the threat cannot be answered
    // An exact bound needs a PV node whose best move raised alpha without reaching beta.
    uint8_t bound = bestValue >= beta ? LOWER_BOUND : (PvNode && bestMove) ? EXACT_BOUND : UPPER_BOUND;
    transpositionTable.storeResult(probe.slot, key, bestValue, bound, depth, bestMove, SCORE_NONE, ss->ply);
    return bestValue;
}

}  // namespace

int leafZW(SearchThread& thread, Position& pos, SearchStackEntry* ss, int beta, int depth) { return leaf<false>(thread, pos, ss, beta, depth); }
int leafPV(SearchThread& thread, Position& pos, SearchStackEntry* ss, int beta, int depth) { return leaf<true>(thread, pos, ss, beta, depth); }

int tacticSearchZW(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth) {
    return tactic<false>(thread, pos, ss, alpha, beta, depth);
}
int tacticSearchPV(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth) {
    return tactic<true>(thread, pos, ss, alpha, beta, depth);
}

}  // namespace vostrel
