/*
 * Applies the result of a searched node to the move-ordering statistics. rewardBestMove sets the
 * killer and raises the best move's history, pair history and reply entry. It then lowers every
 * other searched move by the same bonus. adjustPairHistory carries one move's change into the
 * pair-history rows of earlier stack entries.
 */
#include "search/history.h"

#include "search/parameters.h"

namespace vostrel {

void adjustPairHistory(SearchStackEntry* ss, Move move, int bonus) {
    const uint32_t i = moveIndex(move);
    const int gravity = searchParams.pairHistoryGravity;
    for (int back : {1, 2, 4})
        if (int16_t* row = (ss - back)->pairHistoryRow) applyHistoryBonus(row[i], bonus, gravity);
    // The bonus is halved with truncation toward zero, so a bonus of 9 adds as if it were 4, and a
    // bonus of -9 as -4.
    if (int16_t* row = (ss - 6)->pairHistoryRow) applyHistoryBonus(row[i], bonus / 2, gravity);
}

void rewardBestMove(SearchStatistics& stats, SearchStackEntry* ss, Move move, const Move* searched,
                    int searchedCount, int bonus) {
    const int gravity = searchParams.historyGravity;
    ss->killer = move & PLAIN_MOVE_MASK;
    applyHistoryBonus(stats.historyTable[moveIndex(move)], bonus, gravity);
    if (isRealMove(move)) adjustPairHistory(ss, move, bonus);
    const Move previous = (ss - 1)->currentMove;
    // The reply entry is overwritten outright, not blended like the history entries.
    if (isRealMove(previous)) stats.replyTable[moveIndex(previous)] = move & PLAIN_MOVE_MASK;
    for (int k = 0; k < searchedCount; ++k) {
        const Move x = searched[k];
        applyHistoryBonus(stats.historyTable[moveIndex(x)], -bonus, gravity);
        if (isRealMove(x)) adjustPairHistory(ss, x, -bonus);
    }
}

}  // namespace vostrel
