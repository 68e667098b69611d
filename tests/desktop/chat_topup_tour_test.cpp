// The chat and top-up tour (scripts/tours/chat-topup.txt) played as CI plays it: the built program,
// headless, in virtual time, against a fresh dev server in this process (its chat hub and its
// seeded scratch cards).
#include "tests/desktop/TourTest.h"

namespace {

using ChatTopupTour = TourTest;

TEST_F(ChatTopupTour, ChatsTopsUpByCardAndShowsTheSmsTabAndLeavesItsScreenshots) {
    EXPECT_GE(playTour("chat-topup"), 5u);
}

}  // namespace
