/*
 * Computes run time: 4 frames of 0.5 s looped twice take 4 s.
 */
#include "engine/action/Animation.h"

#include <algorithm>

namespace engine {

double Animation::getDuration() const {
    return static_cast<double>(frameNames.size()) * std::max(0.0, delayPerFrame) * std::max(1u, loops);
}

}  // namespace engine
