// The process-wide pseudo-random generator (Marsaglia's xorshift128).
#pragma once

#include <cstdint>

namespace vostrel {

// Not locked: only the main thread draws from it.
class RandomGenerator {
public:
    uint32_t next() {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    uint32_t bit() { return next() & 1; }
    bool chance(uint32_t perMille) { return next() % 1000 < perMille; }
    double real() { return next() * (1.0 / 4294967296.0); }  // in [0, 1)

    // Moves the sequence on by a number of steps that depends on the clock.
    void seedFromClock(uint32_t clockSeconds);

private:
    uint32_t x = 123456789;
    uint32_t y = 362436069;
    uint32_t z = 521288629;
    uint32_t w = 88675123;
};

extern RandomGenerator randomGenerator;

// Seeds randomGenerator from the calendar clock.
void seedFromClock();

}  // namespace vostrel
