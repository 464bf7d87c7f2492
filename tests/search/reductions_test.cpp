/*
 * Tests the reduction and move-count tables that buildReductionTables fills from a caution factor
 * and the global searchParams. It checks exact values at several caution factors, growth with
 * depth and move count, and that every value at the ends of the parameter ranges stays bounded.
 * The tables are global, so each test rebuilds them first. The fixture restores the default
 * parameters and tables so that later tests read the defaults.
 */
#include "search/reductions.h"

#include <gtest/gtest.h>

#include <string>

#include "search/parameters.h"

namespace vostrel {
namespace {

// The expected columns follow one pattern: the not-improving value is one more than the improving
// value, and the PV value is two less, floored at 0. For example, the case {2, 5, 3} has improving
// 1, not-improving 2 and PV max(1 - 2, 0) = 0.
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
        // Each case rebuilds the global tables before its four lookups.
        buildReductionTables(c.caution);
        EXPECT_EQ(reduction<false>(true, c.depth, c.moveCount), c.zwImproving) << c.caution << " " << c.depth;
        EXPECT_EQ(reduction<false>(false, c.depth, c.moveCount), c.zwNotImproving) << c.caution << " " << c.depth;
        // The PV reduction is expected to be the same whether the position is improving or not.
        EXPECT_EQ(reduction<true>(true, c.depth, c.moveCount), c.pv) << c.caution << " " << c.depth;
        EXPECT_EQ(reduction<true>(false, c.depth, c.moveCount), c.pv) << c.caution << " " << c.depth;
    }
    // Restores the default tables so that later tests do not read the tables built at caution 4.
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
}

TEST(ReductionTables, DeeperNodesAndLaterMovesNeverReduceLess) {
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    // Indices stop at 62 so that d + 1 and m + 1 stay within the last stored row and column, 63.
    for (int d = 1; d < 63; ++d)
        for (int m = 1; m < 63; ++m) {
            EXPECT_LE(reduction<false>(true, d, m), reduction<false>(true, d + 1, m));
            EXPECT_LE(reduction<false>(true, d, m), reduction<false>(true, d, m + 1));
        }
}

// Tables built from other parameter values, restored to the defaults after.
class ParameterTables : public ::testing::Test {
protected:
    // The parameters are reset before the rebuild, since buildReductionTables reads searchParams.
    void TearDown() override {
        searchParams = SearchParameters{};
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
    }
};

// moveCountPercent scales only the not-improving limit (18 becomes 27 at 150%).
// moveCountImprovingPercent scales only the improving limit (42 becomes 84 at 200%). Depth 0
// always gives a limit of 0.
TEST_F(ParameterTables, MoveCountLimitsFollowTheirScale) {
    struct Case {
        int percent, improvingPercent;
        bool improving;
        int depth, limit;
    } cases[] = {
        {100, 100, false, 15, 18},  {100, 100, true, 15, 42}, {100, 100, true, 40, 42},  // depth 40 reads 15
        {150, 100, false, 15, 27},  {150, 100, true, 15, 42}, {100, 50, true, 2, 2},     // 1.5 rounds up
        {50, 200, false, 3, 1},     {50, 200, true, 15, 84},  {50, 200, false, 0, 0},
    };
    for (const Case& c : cases) {
        searchParams.moveCountPercent = c.percent;
        searchParams.moveCountImprovingPercent = c.improvingPercent;
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        EXPECT_EQ(moveCountLimit(c.improving, c.depth), c.limit) << c.percent << " " << c.improvingPercent;
    }
}

// The ranges keep the reductions finite, non-negative and growing at every caution factor.
TEST_F(ParameterTables, ExtremeReductionParametersStayInRange) {
    // Finds a parameter by name in parameterTable and returns its max or min. An unknown name
    // records a test failure and returns 0.
    auto rangeEnd = [](const char* name, bool upper) {
        for (const ParameterInfo& p : parameterTable())
            if (std::string(p.name) == name) return upper ? p.max : p.min;
        ADD_FAILURE() << name;
        return 0;
    };
    for (bool upper : {false, true}) {
        // Base and caution come from opposite ends of their ranges, and the not-improving term
        // sits at its maximum, so the two passes cover both mixed extremes.
        searchParams.reductionBase75ths = rangeEnd("reductionBase75ths", upper);
        searchParams.reductionCaution75ths = rangeEnd("reductionCaution75ths", !upper);
        searchParams.reductionNotImproving = rangeEnd("reductionNotImproving", true);
        for (int caution = 0; caution <= MAX_CAUTION_FACTOR; ++caution) {
            buildReductionTables(caution);
            // Stops two below the index limit so that d + 1 and m + 1 still index stored entries.
            for (int d = 1; d < REDUCTION_INDEX_LIMIT - 1; ++d)
                for (int m = 1; m < REDUCTION_INDEX_LIMIT - 1; ++m) {
                    EXPECT_GE(reduction<true>(true, d, m), 0);
                    EXPECT_LE(reduction<false>(true, d, m), reduction<false>(true, d + 1, m + 1));
                    EXPECT_LE(reduction<false>(true, d, m), reduction<false>(false, d, m));
                }
            // The largest entry must stay below 64.
            EXPECT_LT(reduction<false>(false, 63, 63), 64) << caution << " " << upper;
        }
    }
}

}  // namespace
}  // namespace vostrel
