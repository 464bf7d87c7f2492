// Updates of the move-ordering statistics after a node is searched.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "movegen/move_statistics.h"
#include "search/search_stack.h"

namespace vostrel {

// Bonuses above this magnitude leave an entry unchanged.
constexpr int MAX_HISTORY_BONUS = 323;
constexpr int HISTORY_BONUS_SCALE = 32;
// The gravity divisors (searchParams.historyGravity, .pairHistoryGravity) keep
// historyTable within +-32*historyGravity and pairHistory within +-32*pairHistoryGravity.

// e + 32*bonus - e*|bonus|/gravity, truncating toward zero; skipped for |bonus| > 323.
inline void applyHistoryBonus(int16_t& entry, int bonus, int gravity) {
    const int magnitude = bonus < 0 ? -bonus : bonus;
    if (magnitude > MAX_HISTORY_BONUS) return;
    const int e = entry;
    entry = int16_t(e + HISTORY_BONUS_SCALE * bonus - e * magnitude / gravity);
}

// Pair history of `move` after the moves 1, 2 and 4 plies back (full bonus)
// and 6 plies back (half the bonus). Missing rows are skipped.
// ss needs STACK_SENTINELS entries before the root.
void adjustPairHistory(SearchStackEntry* ss, Move move, int bonus);

// The best move of a node: killer, history, pair history and reply to the
// previous move; the other searched moves (`searched`, `searchedCount`) are
// penalised. Stored moves keep only their square and colour.
void rewardBestMove(SearchStatistics& stats, SearchStackEntry* ss, Move move, const Move* searched,
                    int searchedCount, int bonus);

}  // namespace vostrel
