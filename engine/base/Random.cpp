#include "engine/base/Random.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;

}  // namespace

Random& Random::instance() {
    static Random random;
    return random;
}

Random::Random() {
    seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void Random::seed(uint64_t seed) {
    // As the classic 48-bit generators: the seed fills the high 32 bits, 0x330E the low 16.
    m_state = (((seed & 0xFFFFFFFFULL) << 16) | 0x330EULL) & kMask;
}

void Random::seedFromClock() {
    seed(m_pinned ? m_pinnedSeed : static_cast<uint64_t>(std::time(nullptr)));
}

void Random::pin(uint64_t seed) {
    m_pinned = true;
    m_pinnedSeed = seed;
    this->seed(seed);
}

int32_t Random::next31() {
    m_state = (m_state * kMultiplier + kIncrement) & kMask;
    return static_cast<int32_t>(m_state >> 17);
}

int32_t Random::range(int32_t low, int32_t high) {
    if (high <= low) return low;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    // Rejection keeps the result uniform when the span does not divide 2^31.
    const uint64_t limit = (1ULL << 31) - ((1ULL << 31) % span);
    uint64_t value;
    do {
        value = static_cast<uint64_t>(next31());
    } while (value >= limit);
    return static_cast<int32_t>(low + static_cast<int64_t>(value % span));
}

}  // namespace engine
