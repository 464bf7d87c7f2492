/*
 * Loads the self-play positions in positions_slow.txt as three sets by label (VCF, VCT, NONE) and
 * runs each position as its own parameterised test: both win sets go through checkWinPosition, the
 * NONE set through checkNoWinPosition.
 */
#include <gtest/gtest.h>

#include "support/game_positions.h"

using namespace vostrel::test;

namespace {

// The positions from self-play games that the fast suite leaves out.

class VcfPositionsSlow : public ::testing::TestWithParam<GamePosition> {};
class VctOnlyPositionsSlow : public ::testing::TestWithParam<GamePosition> {};
class NoWinPositionsSlow : public ::testing::TestWithParam<GamePosition> {};

TEST_P(VcfPositionsSlow, ShortestWinFoundAndChecked) { checkWinPosition(GetParam()); }
// The VCT set uses the same check as the VCF set; only the label that selects its positions
// differs.
TEST_P(VctOnlyPositionsSlow, NoVcfAndShortestWinFoundAndChecked) { checkWinPosition(GetParam()); }
TEST_P(NoWinPositionsSlow, NoWinClaimed) { checkNoWinPosition(GetParam()); }

// Names each generated test after its position through gamePositionName; all three suites share
// it.
const auto NAME = [](const auto& info) { return gamePositionName(info.param); };
INSTANTIATE_TEST_SUITE_P(Games, VcfPositionsSlow, ::testing::ValuesIn(loadGamePositions("positions_slow.txt", "VCF")), NAME);
INSTANTIATE_TEST_SUITE_P(Games, VctOnlyPositionsSlow, ::testing::ValuesIn(loadGamePositions("positions_slow.txt", "VCT")), NAME);
INSTANTIATE_TEST_SUITE_P(Games, NoWinPositionsSlow, ::testing::ValuesIn(loadGamePositions("positions_slow.txt", "NONE")), NAME);

}  // namespace
