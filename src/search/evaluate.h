// Static evaluation and the "must answer a threat" test.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vostrel {

// Static evaluations stay well inside the 16-bit table fields and below every proven result.
constexpr int EVAL_LIMIT = 20000;

// Per SquareCode 2..9 of a side, its weight in the evaluation.
constexpr int FIRST_WEIGHTED_CODE = CODE_THREE_PLUS;
constexpr int WEIGHTED_CODES = 8;
// The mover's squares weigh 4.2 times the opponent's: it gets to use them first.
constexpr int MOVER_WEIGHT[WEIGHTED_CODES] = {1050, 714, 840, 1176, 1386, 1512, 1612, 2419};
constexpr int OPPONENT_WEIGHT[WEIGHTED_CODES] = {250, 170, 200, 280, 330, 360, 384, 576};

// Contribution of one line through a forbidden square of the restricted side.
constexpr int FORBIDDEN_UNDER_FOUR = 485;   // the unrestricted side has more than a three there
constexpr int FORBIDDEN_UNDER_THREE = 243;  // it has a three through the square
constexpr int FORBIDDEN_PLAIN = 116;

// Score of the position for the side to move.
int evaluate(const Position& pos);

// The restricted side's forbidden squares as a burden on it, from OWN's point
// of view; counted only while the unrestricted side is to move.
int forbiddenPointTerm(const Position& pos);

// The lines forbiddenPointTerm weighs, by kind, and the sign of the term
// (+1 when OWN is the unrestricted side). All zero while the restricted side moves.
struct ForbiddenLines {
    int underFour, underThree, plain;
    int sign;
};
ForbiddenLines forbiddenLines(const Position& pos);

// Whether `mover` (to move) has to answer a threat of the other side.
bool mustDefend(const Position& pos, uint32_t mover);
inline bool mustDefend(const Position& pos) { return mustDefend(pos, pos.sideToMove()); }

}  // namespace vostrel
