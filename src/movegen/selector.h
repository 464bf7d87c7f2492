// Staged move selection for one search node: best moves first, each square once.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "board/position.h"
#include "movegen/move_statistics.h"
#include "movegen/scored_move.h"

namespace vostrel {

// After the attack moves, nothing else is worth trying when the mover's best of
// SquareCodes 8, 9, 10 (open four, five point, five) is above every one of those
// codes that only the opponent holds.
bool attackMovesSuffice(const Position& pos);

class MoveSelector {
public:
    enum class Sequence {
        Main,     // table move, attack moves, killer, counter move, quiet moves
        Defence,  // table move, defence moves
    };

    // stats may be null (no history), and so may each pair-history row. A table,
    // killer or counter move whose square is off the board or occupied is never
    // returned.
    MoveSelector(const Position& pos, PairHistoryRows rows, const SearchStatistics* stats, Move tableMove,
                 Move killer, Move counterMove, Sequence sequence);
    MoveSelector(const MoveSelector&) = delete;
    MoveSelector& operator=(const MoveSelector&) = delete;

    // The next move, or 0 when there is none. skipQuiets may change between calls.
    Move nextMove(bool skipQuiets = false);

private:
    enum Stage : int32_t {
        TABLE_MOVE = 0,
        GENERATE_ATTACK = 1,
        ATTACK = 2,
        KILLER = 3,
        COUNTER = 4,
        GENERATE_QUIET = 5,
        QUIET = 6,
        DEFENCE_TABLE_MOVE = 7,
        GENERATE_DEFENCE = 8,
        DEFENCE = 9,
    };

    void startList(ScoredMove* end);
    Move pick();
    bool reserve(Square s);  // true when s had not been returned or reserved yet
    bool playable(Move m) const;

    const Position& pos;
    PairHistoryRows rows;
    const SearchStatistics* stats;
    Move counterMove;
    Move tableMove;
    Move killer;
    int32_t stage;
    ScoredMove* current;
    ScoredMove* end;
    uint32_t returned[BOARD_CAPACITY / 32];
    ScoredMove buffer[MAX_GENERATED_MOVES];
};

// Inline: one is made at every node, from rows the search reads off its stack.
inline MoveSelector::MoveSelector(const Position& position, PairHistoryRows pairRows,
                                  const SearchStatistics* statistics, Move table, Move killerMove, Move counter,
                                  Sequence sequence)
    : pos(position),
      rows(pairRows),
      stats(statistics),
      counterMove(counter),
      tableMove(playable(table) ? table : NO_MOVE),
      killer(killerMove),
      current(buffer),
      end(buffer) {
    const bool hasTableMove = (tableMove & PLAIN_MOVE_MASK) != 0;
    if (sequence == Sequence::Main)
        stage = hasTableMove ? TABLE_MOVE : GENERATE_ATTACK;
    else
        stage = hasTableMove ? DEFENCE_TABLE_MOVE : GENERATE_DEFENCE;
}

// Off-board squares are refused too: the transposition table and the reply
// table outlive a change of board size.
inline bool MoveSelector::playable(Move m) const {
    const Square s = m & SQUARE_MASK;
    return m != NO_MOVE && pos.onBoard(s) && pos.isEmpty(s);
}

}  // namespace vostrel
