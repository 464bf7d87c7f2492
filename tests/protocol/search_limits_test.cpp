// How the Game's settings become the limits of a search.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "protocol/game_settings.h"
#include "protocol/search_control.h"

using namespace vostrel;

namespace {

// Extreme clocks for the last two cases: subtracting the margin must not wrap at the bottom or
// overflow at the top.
constexpr int32_t INT32_MAX_VALUE = std::numeric_limits<int32_t>::max();
constexpr int32_t INT32_MIN_VALUE = std::numeric_limits<int32_t>::min();

}  // namespace

// Both clocks lose a 10 ms margin and never go below zero: 5000 -> 4990, 10 -> 0, 11 -> 1. Without
// TIME_LEFT the game clock counts as INT32_MAX. The depth limit of 28 appears only in cases whose
// game clock ends at zero. The expected overhead is timeoutMatch / 1024 rounded down: 180000 ->
// 175, UINT32_MAX -> 4194303.
TEST(SearchLimitsFor, ClocksLoseTheirMarginAndTheDepthLimitNeedsAnEmptyClock) {
    struct Case {
        const char* name;
        bool timeLeftReceived;
        int32_t timeLeft, timeoutTurn;
        uint32_t timeoutMatch;
        int32_t expectTime, expectTurn, expectDepth, expectOverhead;
    } cases[] = {
        {"no TIME_LEFT yet: the clock is unlimited", false, 0, 5000, 0, INT32_MAX_VALUE - 10, 4990, 0, 0},
        {"a match clock switches the depth limit off", true, 60000, 5000, 180000, 59990, 4990, 0, 175},
        {"an empty clock keeps the depth limit", true, 0, 0, 0, 0, 0, 28, 0},
        {"ten milliseconds are no time", true, 10, 1000, 0, 0, 990, 28, 0},
        {"eleven are one", true, 11, 1000, 0, 1, 990, 0, 0},
        {"negative clocks stay at zero", true, -500, -1, 0, 0, 0, 28, 0},
        {"the most negative clock does not wrap", true, INT32_MIN_VALUE, INT32_MIN_VALUE, 0, 0, 0, 28, 0},
        {"the largest clock", true, INT32_MAX_VALUE, INT32_MAX_VALUE, UINT32_MAX, INT32_MAX_VALUE - 10,
         INT32_MAX_VALUE - 10, 0, 4194303},
    };
    for (const Case& c : cases) {
        GameSettings settings;
        settings.timeLeftReceived = c.timeLeftReceived;
        settings.timeLeft = c.timeLeft;
        settings.timeoutTurn = c.timeoutTurn;
        settings.timeoutMatch = c.timeoutMatch;
        // The start time does not affect these four fields; the next test checks that it is
        // carried over.
        const SearchLimits limits = searchLimitsFor(settings, 12345);
        EXPECT_EQ(limits.time, c.expectTime) << c.name;
        EXPECT_EQ(limits.turnTime, c.expectTurn) << c.name;
        EXPECT_EQ(limits.depth, c.expectDepth) << c.name;
        EXPECT_EQ(limits.overhead, c.expectOverhead) << c.name;
    }
}

TEST(SearchLimitsFor, CopiesTheOtherSettings) {
    GameSettings settings;
    settings.timeIncrement = 250;
    settings.maxNodes = 123456789012ull;
    // The repeated square stays: excludedSquares must equal blockList exactly as given.
    settings.blockList = {squareOf(7, 7), squareOf(7, 7), squareOf(0, 3)};
    const SearchLimits limits = searchLimitsFor(settings, 987654321);
    EXPECT_EQ(limits.increment, 250);
    EXPECT_EQ(limits.nodes, 123456789012ull);
    EXPECT_EQ(limits.excludedSquares, settings.blockList);
    // No setting here supplies 200, so it comes from a default.
    EXPECT_EQ(limits.expectedLength, 200);
    EXPECT_EQ(limits.startTime, 987654321);
    EXPECT_TRUE(limits.allowedMoves.empty());
    EXPECT_EQ(limits.fixedMoveTime, 0);
    EXPECT_EQ(limits.winLimit, 0);
    EXPECT_EQ(limits.untimed, 0);
}
