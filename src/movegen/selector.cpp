/*
 * Orders one node's moves in stages: table move, attack moves, killer, counter and quiet moves, or
 * table move then defence moves. Each generated list fills the single buffer, is scored once by
 * startList and is drained best-first by pick. The returned bitmap is shared across stages and
 * lets each square come out at most once.
 */
#include "movegen/selector.h"

#include <bit>
#include <cstring>

#include "movegen/generators.h"

namespace vostrel {

namespace {

// Stands in for a missing history table or pair-history row.
const int16_t ZERO_ROW[MOVE_INDEX_COUNT] = {};

inline const int16_t* rowOrZero(const int16_t* row) { return row ? row : ZERO_ROW; }

// Bit k set when `colour` has a square of SquareCode 8 + k.
inline uint32_t strongCodes(const Position& pos, uint32_t colour) {
    return (pos.count(colour, CODE_OPEN_FOUR) ? 1u : 0u) | (pos.count(colour, CODE_FIVE) ? 2u : 0u) |
           (pos.count(colour, CODE_FIVE_ON_BOARD) ? 4u : 0u);
}

}  // namespace

bool attackMovesSuffice(const Position& pos) {
    const uint32_t us = pos.sideToMove();
    const uint32_t mine = strongCodes(pos, us);
    const uint32_t theirsAlone = strongCodes(pos, otherColour(us)) & ~mine;
    // Example: mover has an open four (mine = 1) and opponent a five point (theirsAlone = 2), so
    // widths 1 against 2 give false. Codes both sides hold are masked out of theirsAlone first.
    return mine != 0 && std::bit_width(mine) > std::bit_width(theirsAlone);
}

bool MoveSelector::reserve(Square s) {
    // Square s is bit s % 32 of word s / 32; for example, square 37 is bit 5 of word 1.
    const uint32_t bit = 1u << (s & 31);
    uint32_t& word = returned[s >> 5];
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
}

// Scores the new list [buffer, newEnd): pair history after the moves 1, 2, 4
// and 6 plies back (the last at half weight), history, and the square bonus.
void MoveSelector::startList(ScoredMove* newEnd) {
    current = buffer;
    end = newEnd;
    // Missing stats or rows read as all-zero rows, so every term is added without a check.
    const int16_t* h = stats ? stats->historyTable : ZERO_ROW;
    const int16_t* c1 = rowOrZero(rows.back1);
    const int16_t* c2 = rowOrZero(rows.back2);
    const int16_t* c4 = rowOrZero(rows.back4);
    const int16_t* c6 = rowOrZero(rows.back6);
    const int32_t* bonus = pos.bonus;
    for (ScoredMove* p = buffer; p < end; ++p) {
        const uint32_t i = moveIndex(p->move);
        p->score = c1[i] + c2[i] + c4[i] + c6[i] / 2 + h[i] + bonus[p->move & SQUARE_MASK];
    }
}

// Selection by repeated maximum: the best remaining record (the earliest on a
// tie) is taken and the record at `current` moves into its place.
Move MoveSelector::pick() {
    while (current < end) {
        ScoredMove* best = current;
        for (ScoredMove* p = current + 1; p < end; ++p)
            if (p->score > best->score) best = p;
        const Move m = best->move;
        *best = *current;
        ++current;
        // Records whose square is already taken are skipped, which drops the generators' repeats.
        if (reserve(m & SQUARE_MASK)) return m;
    }
    return NO_MOVE;
}

Move MoveSelector::nextMove(bool skipQuiets) {
    switch (stage) {
    case TABLE_MOVE:
        stage = GENERATE_ATTACK;
        return tableMove;

    case GENERATE_ATTACK:
        std::memset(returned, 0, sizeof(returned));
        if (tableMove) reserve(tableMove & SQUARE_MASK);
        startList(generateAttack(pos, buffer, buffer + MAX_GENERATED_MOVES));
        stage = ATTACK;
        [[fallthrough]];
    case ATTACK:
        if (const Move m = pick()) return m;
        // Stage stays ATTACK, so any later call finds the list empty and returns NO_MOVE again.
        if (attackMovesSuffice(pos)) return NO_MOVE;
        stage = KILLER;
        [[fallthrough]];
    case KILLER:
        stage = COUNTER;
        // reserve runs before playable, so even an unplayable killer marks its square as taken.
        if (killer && reserve(killer & SQUARE_MASK) && playable(killer)) return killer;
        [[fallthrough]];
    case COUNTER:
        stage = GENERATE_QUIET;
        if (counterMove && reserve(counterMove & SQUARE_MASK) && playable(counterMove)) return counterMove;
        [[fallthrough]];
    case GENERATE_QUIET:
        // Stage is left at GENERATE_QUIET, so a later call without skipQuiets still generates the
        // quiet list.
        if (skipQuiets) return NO_MOVE;
        startList(generateQuiet(pos, buffer, buffer + MAX_GENERATED_MOVES));
        stage = QUIET;
        [[fallthrough]];
    case QUIET:
        if (skipQuiets) return NO_MOVE;
        return pick();

    case DEFENCE_TABLE_MOVE:
        stage = GENERATE_DEFENCE;
        return tableMove;

    case GENERATE_DEFENCE: {
        std::memset(returned, 0, sizeof(returned));
        if (tableMove) reserve(tableMove & SQUARE_MASK);
        const bool fiveOnBoard = pos.count(OWN, CODE_FIVE_ON_BOARD) || pos.count(OPPONENT, CODE_FIVE_ON_BOARD);
        // With a five on the board the defence list is empty, so only a table move can come out.
        startList(fiveOnBoard ? buffer : generateDefence(pos, buffer, buffer + MAX_GENERATED_MOVES));
        stage = DEFENCE;
        [[fallthrough]];
    }
    case DEFENCE:
        return pick();
    }
    return NO_MOVE;
}

}  // namespace vostrel
