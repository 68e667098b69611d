// The presentations tour (scripts/tours/presentations.txt): the prize table, the super win, a
// free-spin series and the bonus, on outcomes queued for demo1 before the start.
#include "tests/desktop/TourTest.h"

namespace {

using PresentationsTour = TourTest;

TEST_F(PresentationsTour, PresentsTheSuperWinTheFreeSpinsAndTheBonus) {
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=superwin,freespins,"
                           "lose,lose,lose,lose,lose,lose,lose,lose,lose,lose,bonus&account=demo1")
                  .status,
              200);
    EXPECT_GE(playTour("presentations"), 6u);
}

}  // namespace
