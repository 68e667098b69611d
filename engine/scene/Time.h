// Tolerance for comparing frame times.
#pragma once

namespace engine {

// Frame times are sums of binary fractions (1/60 s has no exact double), so "has 3.5 s passed"
// must accept 3.4999999999. A microsecond is far below anything a player sees.
inline constexpr double kTimeEpsilon = 1e-6;

}  // namespace engine
