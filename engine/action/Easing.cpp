#include "engine/action/Easing.h"

#include <cmath>
#include <numbers>

namespace engine {

double easeInOut(double t, double rate) {
    if (t < 0.5) return 0.5 * std::pow(2 * t, rate);
    return 1 - 0.5 * std::pow(2 * (1 - t), rate);
}

double easeElasticOut(double t, double period) {
    // The formula does not quite reach 0 and 1 at the ends; the ends must be exact.
    if (t <= 0 || t >= 1 || period <= 0) return t <= 0 ? 0 : 1;
    const double shift = period / 4;
    return std::pow(2, -10 * t) * std::sin((t - shift) * 2 * std::numbers::pi / period) + 1;
}

}  // namespace engine
