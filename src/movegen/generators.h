// Threat-driven move generators: attack, defence and quiet moves of the side to move.
//
// Every generator reads the Position's threat lists, SquareCode counts and
// per-square data, appends moves to [out, limit) and returns the end of what it
// wrote. Records past `limit` are dropped. Scores are left untouched. The same
// square may appear several times (once per direction of a threat, again as a
// key point); consumers remove the repeats.
#pragma once

#include <bit>
#include <cstdint>

#include "board/geometry.h"
#include "board/position.h"
#include "movegen/scored_move.h"

namespace vostrel {

// Variants: Us is the side to move (OWN or OPPONENT); Restricted tells whether
// Us is the colour bound by the Renju restrictions. Instantiated for all four.
template <uint32_t Us, bool Restricted>
ScoredMove* generateAttack(const Position& pos, ScoredMove* out, ScoredMove* limit);
template <uint32_t Us, bool Restricted>
ScoredMove* generateDefence(const Position& pos, ScoredMove* out, ScoredMove* limit);
template <uint32_t Us, bool Restricted>
ScoredMove* generateQuiet(const Position& pos, ScoredMove* out, ScoredMove* limit);

// The variant chosen by the Position's side to move and restricted colour.
ScoredMove* generateAttack(const Position& pos, ScoredMove* out, ScoredMove* limit);
ScoredMove* generateDefence(const Position& pos, ScoredMove* out, ScoredMove* limit);
ScoredMove* generateQuiet(const Position& pos, ScoredMove* out, ScoredMove* limit);

// For each key point of `record` (its direction and mask, lowest bit first),
// writes `record` moved onto that key point's square. No bounds or emptiness
// check: the key points of a threat entry always lie on the board.
ScoredMove* expandKeyPoints(Move record, ScoredMove* out, ScoredMove* limit);

// The unrestricted mover's answers to a restricted opponent's three at `square`:
// the key points that turn the opponent's neighbouring three points into fours,
// or, at its forbidden points, into threes (see the generator file).
template <uint32_t Us>
ScoredMove* trapPoints(const Position& pos, Square square, ScoredMove* out, ScoredMove* limit);

// Squares of the candidate area that are empty, by x then y, calling f(Square).
template <class F>
inline void forEachCandidate(const Position& pos, F&& f) {
    const uint32_t* rows = pos.current->candidateRows;
    for (uint32_t x = 0; x < pos.xSize; ++x) {
        uint32_t bits = (rows[x + 3] >> 3) & pos.emptyColumn(x);
        while (bits) {
            f(squareOf(x, uint32_t(std::countr_zero(bits))));
            bits &= bits - 1;
        }
    }
}

}  // namespace vostrel
