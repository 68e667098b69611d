#include "desktop/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Frames as the program's loop asks them: the network's count and the real clock at each.
struct Frame {
    size_t inFlight;
    double now;
    double allowed;
};

TEST(VirtualClock, TheNetworkHoldsTimeUntilIdleOrUntilItsPatienceRunsOut) {
    const double frame = 1.0 / 60;
    const std::vector<std::vector<Frame>> runs = {
        // Idle: every frame takes its full time.
        {{0, 0.0, frame}, {0, 0.001, frame}},
        // A reply that comes in 0.3 s of real time: time stands still until it has been delivered.
        {{1, 0.0, 0}, {1, 0.2, 0}, {1, 0.3, 0}, {0, 0.31, frame}},
        // A reply that never comes: after the patience, time goes on while the request lingers...
        {{1, 0.0, 0},
         {1, 34.9, 0},
         {1, 35.0, frame},
         {1, 40.0, frame},
         // ...and a later request, after the network was idle, is waited for again.
         {0, 41.0, frame},
         {2, 41.5, 0},
         {1, 60.0, 0},
         {0, 60.1, frame}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        VirtualClock clock(35);
        for (size_t f = 0; f < runs[r].size(); ++f) {
            const Frame& step = runs[r][f];
            EXPECT_DOUBLE_EQ(clock.allow(frame, step.inFlight, step.now), step.allowed)
                << "run " << r << " frame " << f;
        }
    }
}

}  // namespace
