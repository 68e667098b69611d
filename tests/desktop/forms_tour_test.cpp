// The forms tour (scripts/tours/forms.txt): the login refused, the recovery, registration and
// password change forms and the gift code with their messages, and the menu's information popups.
#include "tests/desktop/TourTest.h"

namespace {

using FormsTour = TourTest;

TEST_F(FormsTour, ShowsEveryFormWithItsMessageAndTheMenusPopups) {
    EXPECT_GE(playTour("forms"), 17u);
}

}  // namespace
