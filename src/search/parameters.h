// The tunable constants of the search and the time manager, each named once
// with its default, range and tuning step.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vostrel {

// X(name, default, min, max, step). Ranges keep every divisor positive and every
// ratio meaningful; the step is what a tuner treats as one unit of change.
// Fractions are integers over the scale their name gives (Tenths, Permille ...).
#define VOSTREL_SEARCH_PARAMETERS(X)                                                                     \
    /* static futility: eval - (margin - improving * bonus) * depth >= beta */                            \
    X(futilityDepth, 6, 0, 12, 1)                                                                        \
    X(futilityMargin, 220, 60, 600, 10)                                                                  \
    X(futilityImproving, 40, 0, 160, 5)                                                                  \
    /* null move: tried when staticEval >= beta - depthMargin * depth + base - improving * bonus */       \
    X(nullMoveDepthMargin, 33, 0, 120, 3)                                                                \
    X(nullMoveBase, 299, -200, 900, 20)                                                                  \
    X(nullMoveImproving, 55, 0, 200, 5)                                                                  \
    /* reduction (base + perDepth * depth) / 256 + min((eval - beta) / evalDivisor, evalMax) */          \
    X(nullReductionBase, 823, 256, 1536, 32)                                                             \
    X(nullReductionPerDepth, 67, 0, 160, 5)                                                              \
    X(nullReductionEvalDivisor, 188, 40, 800, 15)                                                        \
    X(nullReductionEvalMax, 3, 0, 6, 1)                                                                  \
    X(nullVerifyDepth, 11, 2, 40, 1) /* deeper null-move cut-offs are verified */                        \
    X(nullMoveEvalTempo, 352, 0, 800, 20) /* evaluation after a null move: tempo - parent's */            \
    /* a PV node without a table move searches 3/4 depth - reduction first */                            \
    X(internalDepth, 6, 2, 20, 1)                                                                        \
    X(internalReduction, 2, 0, 6, 1)                                                                     \
    /* singular extension of the table move */                                                           \
    X(singularDepth, 7, 4, 20, 1)                                                                        \
    X(singularTableDepthLag, 3, 0, 8, 1)                                                                 \
    X(singularMarginPerDepth, 2, 0, 10, 1)                                                               \
    /* pruning of a quiet move whose reduced depth is at most pruneDepth */                              \
    X(pruneDepth, 6, 0, 12, 1)                                                                           \
    X(pruneEvalMargin, 512, 100, 1500, 25)                                                               \
    X(pruneEvalBase, 16, -300, 300, 10)                                                                  \
    /* pruning of a threat move while not pressed: staticEval + base - margin * depth^2 < alpha */       \
    X(threatPruneDepth, 6, 0, 12, 1)                                                                     \
    X(threatPruneMargin, 212, 40, 600, 10)                                                               \
    X(threatPruneBase, 128, -200, 500, 10)                                                               \
    /* late move reductions */                                                                           \
    X(lmrMinDepth, 2, 1, 6, 1) /* reductions from depth lmrMinDepth + 1 */                               \
    X(lmrBusyParentMoves, 17, 2, 64, 2) /* one ply less when the parent searched more moves */          \
    X(lmrHistoryOffset, 4150, 0, 12000, 250)                                                             \
    X(lmrHistoryDivisor, 9950, 1000, 30000, 500)                                                         \
    /* reduction table: log(depth) * log(moves) / (base - caution * cautionFactor), both in 75ths; */  \
    /* the ranges keep the divisor at 38/75 or more for every caution factor, the values in int8 */ \
    X(reductionBase75ths, 298, 290, 500, 6)                                                              \
    X(reductionCaution75ths, 62, 0, 63, 3)                                                               \
    X(reductionNotImproving, 1, 0, 3, 1)                                                                 \
    X(reductionPVLess, 2, 0, 4, 1)                                                                       \
    /* quiet moves are pruned after a number of moves: the default table scaled by these */           \
    X(moveCountPercent, 100, 50, 200, 5)                                                                 \
    X(moveCountImprovingPercent, 100, 50, 200, 5)                                                        \
    /* history: a node at depth d rewards d^2 up to this depth; gravity limits an entry to 32 times */ \
    /* its value, so it stays above the largest reward and below 1024 (the int16 entries) */          \
    X(historyBonusMaxDepth, 17, 8, 17, 1)                                                                \
    X(historyGravity, 324, 290, 1000, 20)                                                                \
    X(pairHistoryGravity, 936, 290, 1000, 20)                                                            \
    /* iterative deepening */                                                                            \
    X(aspirationDepth, 5, 1, 12, 1)                                                                      \
    X(aspirationDelta, 17, 4, 120, 3)                                                                    \
    X(aspirationGrowthDivisor, 4, 1, 8, 1) /* a failed window widens by delta / divisor + add */         \
    X(aspirationGrowthAdd, 5, 0, 40, 2)                                                                  \
    X(evalOffsetBase, 42, 0, 150, 4) /* the side to move's edge, taken off every evaluation */          \
    X(evalOffsetSwing, 88, 0, 250, 6) /* ... plus swing * p / (|p| + scale) for the previous score p */  \
    X(evalOffsetScale, 200, 20, 1000, 20)                                                                \
    X(switchDecayPermille, 505, 0, 1000, 25) /* best-move switches kept from one iteration to the next */ \
    /* threat-space proofs after each iteration: permille of the main thread's effort, 0 off */         \
    X(rootWinPermille, 0, 0, 2000, 25) /* a forced win of the side to move, answered at once */         \
    X(rootRefutePermille, 0, 0, 2000, 25) /* the opponent's forced win after the best root move */      \
    /* time manager: the importance of a move at s stones is (1 + e^((s - centre) / width))^skew */       \
    X(importanceCentreTenths, 645, 200, 1200, 20)                                                        \
    X(importanceWidthHundredths, 685, 200, 2000, 40)                                                     \
    X(importanceSkewPermille, -171, -600, -20, 15)                                                       \
    X(maxStepRatioTenths, 73, 15, 150, 4) /* how much more than its share one move may take */           \
    X(stealPercent, 34, 5, 90, 3) /* share of the later moves' time one move may take */                \
    X(openingMoves, 4, 0, 10, 1) /* a game's first moves get a bonus of up to moves / divisor */         \
    X(openingBonusDivisor, 7, 2, 20, 1)                                                                  \
    X(ponderPercent, 130, 100, 200, 5) /* a pondering search aims this much higher */                   \
    X(turnReserveDivisor, 20, 8, 100, 2) /* a move spending its whole turn keeps 1/divisor back */       \
    X(scoreDropBase, 357, 100, 700, 15) /* the score-drop factor (base + failLow + perPoint * drop) */   \
    X(scoreDropFailLow, 119, 0, 400, 10)                                                                 \
    X(scoreDropPerPoint, 6, 0, 30, 1)                                                                    \
    X(scoreDropMin, 229, 50, 350, 15) /* ... clamped to [min, max] and divided by scale */               \
    X(scoreDropMax, 715, 400, 1500, 25)                                                                  \
    X(scoreDropScale, 608, 200, 1200, 20)                                                                \
    X(stableMoveFactorTenths, 13, 10, 30, 1) /* time divisor per stage the best move stood */

// One value per parameter; read-only once the command line has been applied.
struct SearchParameters {
#define VOSTREL_PARAMETER_FIELD(name, value, min, max, step) int name = value;
    VOSTREL_SEARCH_PARAMETERS(VOSTREL_PARAMETER_FIELD)
#undef VOSTREL_PARAMETER_FIELD
};

struct ParameterInfo {
    const char* name;
    int SearchParameters::*field;
    int defaultValue, min, max, step;
};

// Every parameter, in the order above.
std::span<const ParameterInfo> parameterTable();

// The values the search and the time manager read. Set at start-up, before the
// first search and the reduction tables; the searching threads only read it.
extern SearchParameters searchParams;

// Applies "name=value" (the name in any case, the value a decimal integer) to
// `params`. Returns an error message, with `params` untouched, for a malformed
// assignment, an unknown name or a value outside the range.
std::optional<std::string> applyParameter(SearchParameters& params, const std::string& assignment);

// One line per parameter, "name default min max step", for tuning tools.
std::string parameterListing();

}  // namespace vostrel
