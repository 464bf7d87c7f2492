/*
 * Rebuilds both reduction tables and the scaled move-count limits from searchParams and a caution
 * factor. Every entry is rewritten on each call.
 */
#include "search/reductions.h"

#include <cmath>

#include "search/parameters.h"

namespace vostrel {

int8_t reductionZW[2][REDUCTION_INDEX_LIMIT][REDUCTION_INDEX_LIMIT];
int8_t reductionPV[2][REDUCTION_INDEX_LIMIT][REDUCTION_INDEX_LIMIT];
int8_t moveCountLimits[2][MOVE_COUNT_DEPTHS];

void buildReductionTables(int cautionFactor) {
    const SearchParameters& sp = searchParams;
    // f is 75 / (base - caution * factor). At the defaults this is 75 / (298 - 62 * 2) = 75 / 174,
    // about 0.431.
    double f = 1.0 / (sp.reductionBase75ths / 75.0 - sp.reductionCaution75ths / 75.0 * cautionFactor);
    for (int d = 0; d < REDUCTION_INDEX_LIMIT; ++d)
        for (int m = 0; m < REDUCTION_INDEX_LIMIT; ++m) {
            if (d == 0 || m == 0) {
                reductionZW[0][d][m] = reductionZW[1][d][m] = 0;
                reductionPV[0][d][m] = reductionPV[1][d][m] = 0;
                continue;
            }
            // At depth 10 and move 10 with the defaults, ln 10 * ln 10 * 0.431 is about 2.29,
            // which rounds to 2.
            int r = int(std::round(std::log(double(d)) * std::log(double(m)) * f));
            reductionZW[1][d][m] = int8_t(r);
            reductionZW[0][d][m] = int8_t(r + sp.reductionNotImproving);
            reductionPV[0][d][m] = reductionPV[1][d][m] = int8_t(std::max(r - sp.reductionPVLess, 0));
        }
    for (int improving : {0, 1}) {
        const int percent = improving ? sp.moveCountImprovingPercent : sp.moveCountPercent;
        for (int d = 0; d < MOVE_COUNT_DEPTHS; ++d)
            moveCountLimits[improving][d] = int8_t((MOVE_COUNT_LIMIT[improving][d] * percent + 50) / 100);
    }
}

}  // namespace vostrel
