// The lobby tour that scripts/run plays on a machine without a display, played here as CI would.
#include "tests/desktop/TourTest.h"

namespace {

using LobbyTour = TourTest;

TEST_F(LobbyTour, PlaysToTheEndAndLeavesItsScreenshots) {
    EXPECT_GE(playTour("lobby"), 7u);
}

}  // namespace
