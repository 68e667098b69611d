// The mini poker tour (scripts/tours/minipoker.txt) played as CI plays it: the built program,
// headless, in virtual time, against a fresh dev server in this process told beforehand what the
// slot spin and the poker hand play.
#include "tests/desktop/TourTest.h"

namespace {

using MiniPokerTour = TourTest;

TEST_F(MiniPokerTour, PlaysAForcedHandOverTheRollingReelsAndLeavesItsScreenshots) {
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lose&account=demo1").status, 200);
    ASSERT_EQ(get(base() + "/dev/pokerslot/hand?cards=9,22,0,14,30&account=demo1").status, 200);
    EXPECT_GE(playTour("minipoker"), 5u);
}

}  // namespace
