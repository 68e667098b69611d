// The Hi-Lo tour (scripts/tours/hilo.txt) played as CI plays it: the decks forced, two turns (the
// prize taken, then the jackpot) played over the slot screen in virtual time.
#include "tests/desktop/TourTest.h"

namespace {

class HiLoTour : public TourTest {};

TEST_F(HiLoTour, PlaysATurnOverTheSlotScreen) {
    // demo1's own deck plays the first turn, anyone's the second.
    ASSERT_EQ(get(base() + "/dev/cardslot/cards?cards=0,5,2&account=demo1").status, 200);
    ASSERT_EQ(get(base() + "/dev/cardslot/cards?cards=12,0,25,1,38").status, 200);
    EXPECT_GE(playTour("hilo"), 6u);
}

}  // namespace
