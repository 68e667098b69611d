// The slot tour (scripts/tours/slot.txt) played as a player would: the built program, headless, in
// virtual time (which waits for the HTTP replies and for the game hub's replies to its calls),
// against a fresh dev server in this process that was told beforehand what every spin plays.
#include "tests/desktop/TourTest.h"

namespace {

using SlotTour = TourTest;

TEST_F(SlotTour, PlaysTheQueuedOutcomesToTheEndAndLeavesItsScreenshots) {
    // The try room's three spins take anyone's; demo1's: the line win, the big win, the jackpot,
    // then what auto spin plays, so that no free-spin series or bonus holds the screen.
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lose,lines,lose").status, 200);
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lines,bigwin,jackpot,lines,lose,lose,lose&account=demo1")
                  .status,
              200);
    EXPECT_GE(playTour("slot"), 8u);
}

}  // namespace
