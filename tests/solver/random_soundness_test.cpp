#include <gtest/gtest.h>

#include "support/solver_soundness.h"

using namespace vostrel::test;

namespace {

// A few hundred positions with small node limits; tests/slow runs more with larger ones.
TEST(SolverSoundness, RandomPositionsWinsAreConfirmed) {
    const SoundnessTally tally = checkRandomPositions({300, 20'000, 600}, 34);
    EXPECT_GT(tally.positions, 100);
    EXPECT_GT(tally.longWins, 10);  // the check must have had work to do
    RecordProperty("positions", tally.positions);
    RecordProperty("wins", tally.wins);
    RecordProperty("longWins", tally.longWins);
}

}  // namespace
