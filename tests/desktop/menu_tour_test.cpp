// The side-menu tour (scripts/tours/menu.txt) played as CI plays it: the built program, headless,
// in virtual time, against a fresh dev server in this process told beforehand that demo1's first
// slot spin wins on lines and the second hits the jackpot, so that both lists have rows.
#include "tests/desktop/TourTest.h"

namespace {

using MenuTour = TourTest;

TEST_F(MenuTour, OpensEveryListAndPopupFromTheLobbyAndTheSlotScreenAndLeavesItsScreenshots) {
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lines,jackpot&account=demo1").status, 200);
    EXPECT_GE(playTour("menu"), 9u);
}

}  // namespace
