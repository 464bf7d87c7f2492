// Depth reductions and move-count limits of the main search.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vostrel {

constexpr int REDUCTION_INDEX_LIMIT = 64;  // depths and move counts above 63 use 63
constexpr int DEFAULT_CAUTION_FACTOR = 2;
constexpr int MAX_CAUTION_FACTOR = 4;

// [improving][depth][move count]
extern int8_t reductionZW[2][REDUCTION_INDEX_LIMIT][REDUCTION_INDEX_LIMIT];
extern int8_t reductionPV[2][REDUCTION_INDEX_LIMIT][REDUCTION_INDEX_LIMIT];

// Fills both reduction tables and the move-count limits; a larger caution
// factor reduces more. Called at start-up with DEFAULT_CAUTION_FACTOR and on
// every caution change.
void buildReductionTables(int cautionFactor);

template <bool PvNode>
inline int reduction(bool improving, int depth, int moveCount) {
    int d = std::min(depth, REDUCTION_INDEX_LIMIT - 1);
    int m = std::min(moveCount, REDUCTION_INDEX_LIMIT - 1);
    return PvNode ? reductionPV[improving][d][m] : reductionZW[improving][d][m];
}

// Moves searched before quiet moves are pruned, by [improving][depth], depth above 15 uses 15,
// at the parameters' default scale.
constexpr int MOVE_COUNT_DEPTHS = 16;
constexpr int8_t MOVE_COUNT_LIMIT[2][MOVE_COUNT_DEPTHS] = {
    {0, 1, 2, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 15, 16, 18},
    {1, 1, 3, 4, 6, 9, 11, 14, 17, 20, 23, 27, 30, 34, 38, 42},
};
// MOVE_COUNT_LIMIT scaled by the parameters (at most 2 * 42).
extern int8_t moveCountLimits[2][MOVE_COUNT_DEPTHS];

inline int moveCountLimit(bool improving, int depth) {
    return moveCountLimits[improving][std::min(depth, MOVE_COUNT_DEPTHS - 1)];
}

}  // namespace vostrel
