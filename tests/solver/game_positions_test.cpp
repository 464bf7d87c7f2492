/*
 * Runs the self-play positions in positions_fast.txt, split by label into VCF, VCT and NONE sets,
 * as one parameterised test per position: the VCF and VCT sets through checkWinPosition, the NONE
 * set through checkNoWinPosition.
 */
#include <gtest/gtest.h>

#include "support/game_positions.h"

using namespace vostrel::test;

namespace {

// A few dozen of the positions from self-play games; the slow suite has the rest.

class VcfPositions : public ::testing::TestWithParam<GamePosition> {};
class VctOnlyPositions : public ::testing::TestWithParam<GamePosition> {};
class NoWinPositions : public ::testing::TestWithParam<GamePosition> {};

TEST_P(VcfPositions, ShortestWinFoundAndChecked) { checkWinPosition(GetParam()); }
// Shares checkWinPosition with the VCF suite; only the label that selects its positions differs.
TEST_P(VctOnlyPositions, NoVcfAndShortestWinFoundAndChecked) { checkWinPosition(GetParam()); }
TEST_P(NoWinPositions, NoWinClaimed) { checkNoWinPosition(GetParam()); }

// Builds each test's name from its position with gamePositionName, for all three instantiations.
const auto NAME = [](const auto& info) { return gamePositionName(info.param); };
INSTANTIATE_TEST_SUITE_P(Games, VcfPositions, ::testing::ValuesIn(loadGamePositions("positions_fast.txt", "VCF")), NAME);
INSTANTIATE_TEST_SUITE_P(Games, VctOnlyPositions, ::testing::ValuesIn(loadGamePositions("positions_fast.txt", "VCT")), NAME);
INSTANTIATE_TEST_SUITE_P(Games, NoWinPositions, ::testing::ValuesIn(loadGamePositions("positions_fast.txt", "NONE")), NAME);

}  // namespace
