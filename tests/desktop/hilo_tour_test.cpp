// The Hi-Lo tour (scripts/tours/hilo.txt) played as CI plays it: demo1's deck forced, the turn
// played over the slot screen in virtual time.
#include "tests/desktop/TourTest.h"

namespace {

class HiLoTour : public TourTest {};

TEST_F(HiLoTour, PlaysATurnOverTheSlotScreen) {
    ASSERT_EQ(get(base() + "/dev/cardslot/cards?cards=0,5,2&account=demo1").status, 200);
    EXPECT_GE(playTour("hilo"), 5u);
}

}  // namespace
