// All moves worth considering for the side to move, each square once: the root
// move list of a search and the database query use it.
#pragma once

#include "board/position.h"
#include "movegen/scored_move.h"

namespace vostrel {

// Attack and quiet output never exceed this together (see scored_move.h), so
// that path is never cut; defence output is checked against it. About 180 KB:
// keep it off small stacks.
struct CandidateMoveList {
    static constexpr int CAPACITY = MAX_ATTACK_MOVES + MAX_QUIET_MOVES;
    int size = 0;
    ScoredMove moves[CAPACITY];

    const ScoredMove* begin() const { return moves; }
    const ScoredMove* end() const { return moves + size; }
};

// Fills `list`: nothing when a five stands on the board; the defence moves when
// the mover must answer a threat (`mustDefend`, from the evaluation); otherwise
// the attack moves, followed by the quiet moves unless attackMovesSuffice.
// Repeated squares are removed, the first occurrence kept, in generation order.
void generateCandidateMoves(const Position& pos, bool mustDefend, CandidateMoveList& list);

}  // namespace vostrel
