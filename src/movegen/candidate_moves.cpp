/*
 * Fills a candidate list from the defence generator, or from the attack and then quiet generators.
 * It then compacts the list so each square appears once, in generation order, with every score
 * reset to zero.
 */
#include "movegen/candidate_moves.h"

#include <bitset>

#include "movegen/generators.h"
#include "movegen/selector.h"

namespace vostrel {

void generateCandidateMoves(const Position& pos, bool mustDefend, CandidateMoveList& list) {
    list.size = 0;
    if (pos.count(OWN, CODE_FIVE_ON_BOARD) || pos.count(OPPONENT, CODE_FIVE_ON_BOARD)) return;

    ScoredMove* const limit = list.moves + CandidateMoveList::CAPACITY;
    ScoredMove* end;
    if (mustDefend) {
        end = generateDefence(pos, list.moves, limit);
    } else {
        end = generateAttack(pos, list.moves, limit);
        if (!attackMovesSuffice(pos)) end = generateQuiet(pos, end, limit);
    }

    std::bitset<BOARD_CAPACITY> seen;
    ScoredMove* kept = list.moves;
    // Compaction runs in place: kept never moves ahead of p, so each copy lands on a slot that has
    // already been read.
    for (ScoredMove* p = list.moves; p < end; ++p) {
        const Square s = p->move & SQUARE_MASK;
        if (seen[s]) continue;
        seen[s] = true;
        *kept = *p;
        kept->score = 0;
        ++kept;
    }
    list.size = int(kept - list.moves);
}

}  // namespace vostrel
