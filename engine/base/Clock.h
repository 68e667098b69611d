// Monotonic wall-clock seconds, for the desktop frame loop and time-outs.
#pragma once

#include <chrono>

namespace engine {

inline double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
