/*
 * Defines the shared generator and seeds it by skipping up to 65535 further draws chosen from one
 * draw and the clock.
 */
#include "board/random.h"

#include <ctime>

namespace vostrel {

RandomGenerator randomGenerator;

void RandomGenerator::seedFromClock(uint32_t clockSeconds) {
    const uint32_t r = next();
    const uint32_t steps = (r ^ (clockSeconds * clockSeconds)) % 65536;
    for (uint32_t i = 0; i < steps; ++i) next();
}

void seedFromClock() { randomGenerator.seedFromClock(uint32_t(std::time(nullptr))); }

}  // namespace vostrel
