// Static evaluation and the "must answer a threat" test.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/network_accumulator.h"

namespace vostrel {

// Static evaluations stay well inside the 16-bit table fields and below every proven result.
constexpr int EVAL_LIMIT = 20000;

// Per SquareCode 2..9 of a side, its weight in the evaluation.
constexpr int FIRST_WEIGHTED_CODE = CODE_THREE_PLUS;
constexpr int WEIGHTED_CODES = 8;
// Weights of a side's squares by code, when it moves next and when the other side does.
struct CodeWeights {
    int mover[WEIGHTED_CODES];
    int opponent[WEIGHTED_CODES];
};
const CodeWeights& codeWeights(RuleKind kind);

// Contribution of one line through a forbidden square of the restricted side:
// the unrestricted side has more than a three there, a three, or less.
extern const int FORBIDDEN_UNDER_FOUR;
extern const int FORBIDDEN_UNDER_THREE;
extern const int FORBIDDEN_PLAIN;

// Score of the position for the side to move; `offset` (a search thread's evalOffset,
// 0 outside a search) is taken off the raw sum first.
int evaluate(const Position& pos, int32_t offset);

// Which static evaluation the search uses. Chosen at start-up (EVAL on the
// command line); the network needs its weights loaded, else the classical one serves.
enum class EvaluationKind { Classical, Network };
void setEvaluationKind(EvaluationKind kind);
EvaluationKind evaluationKind();

// The search's static evaluation: the chosen kind's score for the side to move,
// `offset` taken off as in evaluate(). `network` is the calling thread's state.
// The network serves Renju only; other rules get the classical evaluation.
int evaluate(const Position& pos, int32_t offset, NetworkAccumulator& network);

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
