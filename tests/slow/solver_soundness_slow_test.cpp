#include <gtest/gtest.h>

#include "support/solver_soundness.h"

using namespace vostrel::test;

namespace {

// The fast suite's check over more positions and with deeper searches.
TEST(SolverSoundnessSlow, ThousandRandomPositionsWinsAreConfirmed) {
    const SoundnessTally tally = checkRandomPositions({1600, 200'000, 5'000}, 3434);
    EXPECT_GT(tally.positions, 1000);
    RecordProperty("positions", tally.positions);
    RecordProperty("wins", tally.wins);
    RecordProperty("longWins", tally.longWins);
}

}  // namespace
