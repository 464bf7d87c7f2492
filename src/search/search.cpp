/*
 * Alpha-beta search over a Position, built once for PV nodes and once for zero-window nodes, on
 * the thread's search stack. A node clears the entries its children will read, consults the
 * transposition table, and returns proven threat results at once. It then prunes on static
 * evaluation and null move, and loops over moves from a MoveSelector, reducing late moves and
 * searching again those that beat alpha. At depth 0 a move of a three or less goes to the leaf
 * search and a stronger one to the tactic search. At the root the loop keeps to the thread's root
 * candidates and writes back their scores and PVs.
 */
#include "search/search.h"

#include <algorithm>
#include <cstdlib>

#include "movegen/selector.h"
#include "search/evaluate.h"
#include "search/history.h"
#include "search/parameters.h"
#include "search/search_common.h"
#include "search/reductions.h"
#include "search/tactic.h"
#include "search/thread.h"
#include "search/tt.h"

namespace vostrel {

namespace {

// Moves past the 64th are still searched but are not passed on to rewardBestMove.
constexpr int MAX_SEARCHED_MOVES = 64;  // moves remembered for the history penalty

// A null row reads as 0, so a missing pair-history row neither raises nor lowers the history sum
// used for reductions.
int rowValue(const int16_t* row, Move m) { return row ? row[moveIndex(m)] : 0; }

// The static-futility and null-move margins both favour nodes whose
// evaluation is rising from two plies ago.
bool isImproving(const SearchStackEntry* ss) {
    // A node two plies back that stored no evaluation (SCORE_NONE, as at nodes that must defend)
    // makes this one count as improving.
    return (ss - 2)->staticEval == SCORE_NONE || ss->staticEval >= (ss - 2)->staticEval;
}

template <bool PvNode>
int search(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth, bool noPruning) {
    SearchStatistics& stats = *thread.statistics;
    const SearchParameters& sp = searchParams;
    const bool root = PvNode && (ss - 1)->ply == 0;
    const uint32_t us = pos.sideToMove();
    Move childPv[MAX_PV_LENGTH];

    // Node entry.
    ss->moveCount = 0;
    // Only the main thread polls the clock; the others publish their node count with a relaxed
    // store.
    if (thread.isMain())
        pollClock(thread);
    else
        thread.publishedNodes.store(pos.nodes, std::memory_order_relaxed);
    if constexpr (PvNode) thread.maxPlyReached = std::max(thread.maxPlyReached, ss->ply);
    if (!root) {
        // On stop or too many stones the node scores a draw. The ply bound leaves the ply-limit
        // case to the next check.
        if ((threadPool.stopRequested() || pos.moveCount > MAX_SEARCH_STONES) && ss->ply < MAX_SEARCH_PLY)
            return 0;
        if (ss->ply >= MAX_SEARCH_PLY) return mustDefend(pos) ? 0 : evaluate(pos, thread.evalOffset, *thread.network);
        // A win found here cannot beat one already proven closer to the root.
        alpha = std::max(alpha, ss->ply - SCORE_WIN);
        // For example, at ply 5 alpha rises to at least -31995 and beta falls to at most 31994; an
        // empty window returns alpha.
        beta = std::min(beta, SCORE_WIN - 1 - ss->ply);
        if (alpha >= beta) return alpha;
    }
    (ss + 1)->skippedMove = 0;
    ss->currentMove = 0;
    ss->pairHistoryRow = nullptr;
    (ss + 2)->killer = 0;
    // Clears the history score two plies ahead before any child reads it; the root clears four
    // plies ahead instead.
    if (root)
        (ss + 4)->historyScore = 0;
    else
        (ss + 2)->historyScore = 0;

    // Transposition table.
    const Move excluded = ss->skippedMove;
    const uint64_t key = pos.key();
    ProbeResult probe = transpositionTable.probe(key);
    HashEntry ttEntry = probe.entry;
    Move ttMove = 0;
    int ttValue = SCORE_NONE;
    // While a move is excluded for a singular test, the table move and value are not used.
    if (probe.found && !excluded) {
        ttMove = usableTableMove(pos, ttEntry.move);
        ttValue = fromStoredScore(ttEntry.value, ss->ply);
    }
    // At the root the first move tried is the candidate at pvLine. After the last iteration's sort
    // that is its best move.
    if (root) ttMove = usableTableMove(pos, thread.rootCandidates[thread.pvLine].pv[0]);

    if (!PvNode && !excluded) {
        int v = tableCutoffValue(probe, depth, beta, ss->ply);
        if (v != SCORE_NONE) {
            Move previous = (ss - 1)->currentMove;
            // With a cut value but no usable move, the value is returned as it is. When the value
            // is below beta, or this was the parent's first move, the parent's move gets a
            // negative pair-history adjustment.
            if (!ttMove) return v;
            if (v >= beta) {
                rewardBestMove(stats, ss, ttMove, nullptr, 0, depthBonus(depth));
                if ((ss - 1)->moveCount != 1) return v;
            }
            if (isRealMove(previous)) adjustPairHistory(ss - 1, previous, -depthBonus(depth + 1));
            return v;
        }
    }

    if (!root) {
        // A nonzero distance means threats already decide the position. The proven score is stored
        // and returned; for instance, a win 5 plies away at ply 3 scores 32002 - 3 - 5 = 31994.
        int distance = threatCheck(pos);
        if (distance != 0) {
            int score = provenScore(distance, ss->ply);
            transpositionTable.storeProven(probe.slot, key, score, depth, ss->ply);
            return score;
        }
    }

    // Static evaluation and pruning.
    const bool pressed = mustDefend(pos);
    bool improving = true;
    if (pressed) {
        ss->staticEval = SCORE_NONE;
    } else {
        if (probe.found) {
            ss->staticEval = ttEntry.eval != SCORE_NONE ? ttEntry.eval : evaluate(pos, thread.evalOffset, *thread.network);
        } else {
            // After a null move the evaluation is the tempo term minus the parent's evaluation,
            // not a fresh evaluate call.
            ss->staticEval = (ss - 1)->currentMove == NULL_MOVE ? sp.nullMoveEvalTempo - (ss - 1)->staticEval
                                                                : evaluate(pos, thread.evalOffset, *thread.network);
            transpositionTable.storeEvaluation(probe.slot, key, ss->staticEval);
        }
        int eval = ss->staticEval;
        // The table value replaces the evaluation when its bound points the right way: a lower
        // bound above it, or an upper bound at or below it.
        if (ttValue != SCORE_NONE && (ttEntry.bound & (ttValue > eval ? LOWER_BOUND : UPPER_BOUND))) eval = ttValue;
        improving = isImproving(ss);

        bool futilityAllowed = PvNode ? !root : !noPruning;
        // This is static futility: the margin grows with depth and shrinks when improving. It
        // applies only when eval is at most 9999, and never at the root or at zero-window nodes
        // searched with noPruning.
        if (futilityAllowed && depth <= sp.futilityDepth &&
            eval - (sp.futilityMargin - sp.futilityImproving * improving) * depth >= beta && eval <= 9999)
            return eval;

        // Null-move pruning is skipped when mustDefend holds for the opponent.
        if (!PvNode && !noPruning && eval >= beta &&
            ss->staticEval >= beta - sp.nullMoveDepthMargin * depth + sp.nullMoveBase - sp.nullMoveImproving * improving &&
            !mustDefend(pos, otherColour(us))) {
            ss->currentMove = NULL_MOVE;
            ss->pairHistoryRow = nullptr;
            // The depth term is in 1/256 units. A larger lead over beta adds up to
            // nullReductionEvalMax more plies.
            int reduction = (sp.nullReductionBase + sp.nullReductionPerDepth * depth) / 256 +
                            std::min((eval - beta) / sp.nullReductionEvalDivisor, sp.nullReductionEvalMax);
            pos.doNullMove();
            int v = depth - reduction <= 0 ? -leafZW(thread, pos, ss + 1, 1 - beta, 0)
                                           : -searchZW(thread, pos, ss + 1, -beta, 1 - beta, depth - reduction, true);
            pos.undoNullMove();
            if (v >= beta) {
                if (v >= SCORE_WIN_THRESHOLD) v = beta;  // a null move proves nothing about wins
                // At shallow depth with moderate beta the null result stands. Otherwise a reduced
                // search of this same node with noPruning, which cannot null-move again, must also
                // reach beta.
                if (depth <= sp.nullVerifyDepth && std::abs(beta) <= 9999) return v;
                int verified = depth - reduction <= 0 ? leafZW(thread, pos, ss, beta, 0)
                                                      : searchZW(thread, pos, ss, beta - 1, beta, depth - reduction, true);
                if (verified >= beta) return v;
            }
            // The verification search reuses this entry and may have rewritten its staticEval.
            improving = isImproving(ss);
        }

        // A PV node with no table move first searches itself at about three-quarters depth. For
        // example, depth 12 searches 9 - internalReduction. It then takes the move that search
        // stored.
        if (PvNode && depth >= sp.internalDepth && !ttMove) {
            searchPV(thread, pos, ss, alpha, beta, 3 * depth / 4 - sp.internalReduction);
            probe = transpositionTable.probe(key);
            ttEntry = probe.entry;
            ttMove = probe.found ? usableTableMove(pos, ttEntry.move) : 0;
            improving = isImproving(ss);
        }
    }

    // Move loop.
    MoveSelector selector(pos, pairHistoryRowsAt(ss), &stats, ttMove, ss->killer,
                          stats.replyTable[moveIndex((ss - 1)->currentMove)],
                          pressed ? MoveSelector::Sequence::Defence : MoveSelector::Sequence::Main);
    int bestValue = -SCORE_INFINITE;
    Move bestMove = 0;
    int moveCount = 0;
    bool skipQuiets = false;
    Move searched[MAX_SEARCHED_MOVES];
    int searchedCount = 0;
    // The singular test's bound: the table value less a per-depth margin, never below -SCORE_WIN.
    const int singularBound = std::max(ttValue - sp.singularMarginPerDepth * depth, -SCORE_WIN);
    const bool restrictedToMove = pos.isRestricted(us);

    while (Move m = selector.nextMove(skipQuiets)) {
        m = withColour(m, us);
        const Square sq = squareOfMove(m);
        if (!pos.mayPlay(sq, us, restrictedToMove)) continue;
        if (excluded && sameMove(m, excluded)) continue;
        // At the root only the candidates from pvLine on are searched.
        if (root && !thread.findRootCandidate(m, thread.pvLine)) continue;

        ss->moveCount = ++moveCount;
        if constexpr (PvNode) (ss + 1)->pv = nullptr;
        const int g = pos.squareCode(sq, us);

        // Extension and pruning decision.
        const int limit = moveCountLimit(improving, depth);
        // Moves of a three or less may always be pruned, and any move may be pruned when the node
        // is not pressed.
        bool canPrune = g <= CODE_THREE || !pressed;
        bool countTest = true;
        int newDepth;
        auto extension = [&]() {
            // The table move, searched with a deep enough lower bound, is tested alone. With it
            // excluded, a half-depth zero-window search at singularBound runs. If no other move
            // reaches the bound, the table move gains one ply.
            if (depth > sp.singularDepth && std::abs(ttValue) <= SCORE_WIN - 1 && sameMove(m, ttMove) && !excluded &&
                (ttEntry.bound & LOWER_BOUND) && ttEntry.depth8 - DEPTH_BIAS >= depth - sp.singularTableDepthLag) {
                ss->skippedMove = m;
                int v = searchZW(thread, pos, ss, singularBound - 1, singularBound, depth / 2, true);
                ss->skippedMove = 0;
                ss->moveCount = moveCount;  // the test searched this node again
                return v < singularBound ? 1 : 0;
            }
            return 0;
        };
        // A move making a five keeps full depth and is exempt from the move-count test.
        if (m & FIVE_FLAG) {
            newDepth = depth;
            countTest = false;
        } else if constexpr (PvNode) {
            // At PV nodes moves stronger than a double three keep full depth. The root never
            // extends.
            newDepth = g > CODE_DOUBLE_THREE ? depth : depth - 1 + (root ? 0 : extension());
        } else {
            // At zero-window nodes the table move, when stronger than a double three and early
            // enough, keeps full depth and escapes the count test.
            if (g > CODE_DOUBLE_THREE && sameMove(m, ttMove) && moveCount < limit) {
                newDepth = depth;
                canPrune = !pressed;
                countTest = false;
            } else {
                newDepth = depth - 1 + extension();
            }
        }

        // Pruning starts only once some move scored above a proven loss, so the first move is
        // never pruned. The root never prunes.
        if (bestValue >= -SCORE_WIN_THRESHOLD + 1 && !root) {
            bool prune = false;
            // Reaching the move-count limit also tells the selector to stop offering quiet moves.
            if (canPrune && countTest && moveCount >= limit) {
                skipQuiets = true;
                prune = true;
            } else if (canPrune) {
                int reducedDepth = newDepth - reduction<PvNode>(improving, depth, moveCount);
                if (reducedDepth <= sp.pruneDepth) {
                    reducedDepth = std::max(reducedDepth, 0);
                    // A missing row (no move there) counts as a bad pair.
                    auto badPair = [m](const int16_t* row) { return !row || row[moveIndex(m)] < 0; };
                    // Prune when the depth-scaled evaluation cannot lift alpha, or when both
                    // earlier pair-history rows rate the move badly.
                    prune = sp.pruneEvalMargin * reducedDepth + ss->staticEval - sp.pruneEvalBase <= alpha ||
                            (badPair((ss - 1)->pairHistoryRow) && badPair((ss - 2)->pairHistoryRow));
                }
            } else if (depth <= sp.threatPruneDepth) {
                int margin = sp.threatPruneMargin * depth * depth;
                // At a node with no static evaluation, x is simply -margin.
                int x = ss->staticEval == SCORE_NONE ? -margin : ss->staticEval + sp.threatPruneBase - margin - alpha;
                prune = x < 0;
            }
            if (prune) continue;
        }

        // Search the move.
        transpositionTable.prefetch(pos.key() ^ stoneKey(m));
        ss->currentMove = m;
        ss->pairHistoryRow = stats.pairHistoryRowOf(m);
        pos.doMove(m & PLAIN_MOVE_MASK);

        int value = -SCORE_INFINITE;
        bool fullZeroWindow = !PvNode || moveCount > 1;
        if (depth > sp.lmrMinDepth && moveCount > 1) {
            // A busy parent (more than lmrBusyParentMoves tried) takes one ply off the reduction.
            int r = reduction<PvNode>(improving, depth, moveCount) - ((ss - 1)->moveCount > sp.lmrBusyParentMoves);
            ss->historyScore = stats.historyTable[moveIndex(m)] + rowValue((ss - 1)->pairHistoryRow, m) +
                               rowValue((ss - 2)->pairHistoryRow, m) + rowValue((ss - 4)->pairHistoryRow, m) - sp.lmrHistoryOffset;
            if (ss->historyScore >= 0 && (ss - 1)->historyScore < 0) r -= 1;
            if (ss->historyScore < 0 && (ss - 1)->historyScore >= 0) r += 1;
            // Good history lowers the reduction, floored at 0. For example, a historyScore of
            // twice lmrHistoryDivisor removes 2 plies.
            r = std::max(0, r - ss->historyScore / sp.lmrHistoryDivisor);
            int d = std::max(1, newDepth - r);
            value = -searchZW(thread, pos, ss + 1, -(alpha + 1), -alpha, d, false);
            // The full-depth zero-window search follows only when the reduced search was shallower
            // and beat alpha.
            fullZeroWindow = d != newDepth && value > alpha;
        }
        if (fullZeroWindow) {
            // At depth 0 a move of a three or less goes to the leaf search, and a stronger move to
            // the tactic search.
            if (newDepth > 0)
                value = -searchZW(thread, pos, ss + 1, -(alpha + 1), -alpha, newDepth, false);
            else if (g <= CODE_THREE)
                value = -leafZW(thread, pos, ss + 1, -alpha, 0);
            else
                value = -tacticSearchZW(thread, pos, ss + 1, -(alpha + 1), -alpha, 0);
        }
        if constexpr (PvNode) {
            // The full-window search runs for the first move, and for a later move that beat
            // alpha. Except at the root, that later move must also stay below beta.
            if (moveCount == 1 || (value > alpha && (root || value < beta))) {
                childPv[0] = 0;
                (ss + 1)->pv = childPv;
                if (newDepth > 0)
                    value = -searchPV(thread, pos, ss + 1, -beta, -alpha, newDepth);
                else if (g <= CODE_THREE)
                    value = -leafPV(thread, pos, ss + 1, -alpha, 0);
                else
                    value = -tacticSearchPV(thread, pos, ss + 1, -beta, -alpha, 0);
            }
        }

        pos.undoMove(m & PLAIN_MOVE_MASK);
        // An interrupted search records nothing for the move it was in: not its root score, not
        // the table.
        if (threadPool.stopRequested()) return 0;

        if (root) {
            RootCandidate& rc = *thread.findRootCandidate(m, 0);
            // Root moves that fail low get -SCORE_INFINITE. The main thread counts each later move
            // that takes the lead.
            if (moveCount == 1 || value > alpha) {
                rc.score = value;
                rc.pv.assign(1, m);
                for (const Move* p = (ss + 1)->pv; p && *p; ++p) rc.pv.push_back(*p);
                if (moveCount > 1 && thread.isMain()) thread.bestMoveSwitches += 1;
            } else {
                rc.score = -SCORE_INFINITE;
            }
        }

        if (value > bestValue) {
            bestValue = value;
            if (value > alpha) {
                if constexpr (PvNode)
                    if (!root) copyPv(ss->pv, m, (ss + 1)->pv);
                bestMove = m;
                if (value >= beta) {
                    // After a cut-off the history score left in this entry is never negative.
                    ss->historyScore = std::max(ss->historyScore, 0);
                    break;
                }
                alpha = value;
            } else if (PvNode && !root && value == alpha) {
                copyPv(ss->pv, m, (ss + 1)->pv);
            }
        }
        // Moves searched before the cut, other than the best, are passed on to rewardBestMove.
        if (m != bestMove && searchedCount < MAX_SEARCHED_MOVES) searched[searchedCount++] = m;
    }

    // End of node.
    if (moveCount == 0) {
        // With no legal move, a singular test returns alpha. A pressed node is lost at this ply,
        // and any other node is a draw.
        if (excluded) return alpha;
        bestValue = pressed ? ss->ply - SCORE_WIN : 0;  // no defence: lost; no square: draw
    }
    Move previous = (ss - 1)->currentMove;
    if (bestMove) {
        rewardBestMove(stats, ss, bestMove, searched, searchedCount, depthBonus(depth));
        // The parent's move is adjusted negatively after a best move found here, but only when it
        // was the parent's first move. With no best move at depth above 3, it is adjusted
        // positively.
        if ((ss - 1)->moveCount == 1 && isRealMove(previous))
            adjustPairHistory(ss - 1, previous, -depthBonus(depth + 1));
    } else if (moveCount > 0 && depth > 3 && isRealMove(previous)) {
        adjustPairHistory(ss - 1, previous, depthBonus(depth));
    }
    // Singular-test results are never stored, since they leave a move out.
    if (excluded) return bestValue;

    // An exact bound needs a PV node whose best move raised alpha without reaching beta.
    uint8_t bound = bestValue >= beta ? LOWER_BOUND : (PvNode && bestMove) ? EXACT_BOUND : UPPER_BOUND;
    transpositionTable.storeResult(probe.slot, key, bestValue, bound, depth, bestMove, ss->staticEval, ss->ply);
    return bestValue;
}

}  // namespace

int searchPV(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth) {
    return search<true>(thread, pos, ss, alpha, beta, depth, false);
}

int searchZW(SearchThread& thread, Position& pos, SearchStackEntry* ss, int alpha, int beta, int depth, bool noPruning) {
    return search<false>(thread, pos, ss, alpha, beta, depth, noPruning);
}

}  // namespace vostrel
