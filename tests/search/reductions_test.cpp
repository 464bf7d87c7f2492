#include "search/reductions.h"

#include <gtest/gtest.h>

namespace vostrel {
namespace {

TEST(ReductionTables, FollowTheCautionFactor) {
    struct Case {
        int caution, depth, moveCount;
        int zwImproving, zwNotImproving, pv;
    } cases[] = {
        // r = round(ln d * ln m / (3.9733 - 0.8267 c))
        {2, 63, 63, 7, 8, 5},   // 17.17 / 2.32 = 7.40
        {0, 63, 63, 4, 5, 2},   // 17.17 * 0.2517 = 4.32
        {4, 63, 63, 26, 27, 24},  // 17.17 * 1.5 = 25.75
        {2, 10, 5, 2, 3, 0},    // 3.71 / 2.32 = 1.60
        {2, 5, 3, 1, 2, 0},     // 1.77 / 2.32 = 0.76
        {2, 1, 40, 0, 1, 0},    // ln 1 = 0
        {2, 0, 40, 0, 0, 0},    // depth 0 and move count 0 never reduce
        {2, 40, 0, 0, 0, 0},
        {2, 200, 500, 7, 8, 5},  // indices beyond 63 read row and column 63
    };
    for (const Case& c : cases) {
        buildReductionTables(c.caution);
        EXPECT_EQ(reduction<false>(true, c.depth, c.moveCount), c.zwImproving) << c.caution << " " << c.depth;
        EXPECT_EQ(reduction<false>(false, c.depth, c.moveCount), c.zwNotImproving) << c.caution << " " << c.depth;
        EXPECT_EQ(reduction<true>(true, c.depth, c.moveCount), c.pv) << c.caution << " " << c.depth;
        EXPECT_EQ(reduction<true>(false, c.depth, c.moveCount), c.pv) << c.caution << " " << c.depth;
    }
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
}

TEST(ReductionTables, DeeperNodesAndLaterMovesNeverReduceLess) {
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    for (int d = 1; d < 63; ++d)
        for (int m = 1; m < 63; ++m) {
            EXPECT_LE(reduction<false>(true, d, m), reduction<false>(true, d + 1, m));
            EXPECT_LE(reduction<false>(true, d, m), reduction<false>(true, d, m + 1));
        }
}

}  // namespace
}  // namespace vostrel
