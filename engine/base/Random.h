// The process-wide random source: a 48-bit linear congruential generator, seedable for tests.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static Random& instance();

    // Same sequence for the same seed. The process starts seeded from the clock.
    void seed(uint64_t seed);

    // What a screen that wants a fresh sequence calls: seeds from the wall clock, or, once the
    // source is pinned, from the pinned seed again, so that runs of a test show the same draws.
    void seedFromClock();
    void pin(uint64_t seed);

    // Uniform integer in [0, 2^31): the top 31 bits of the 48-bit state.
    int32_t next31();

    // Uniform integer in [low, high], both included; low when high < low.
    int32_t range(int32_t low, int32_t high);

private:
    Random();
    uint64_t m_state;
    bool m_pinned = false;
    uint64_t m_pinnedSeed = 0;
};

}  // namespace engine
