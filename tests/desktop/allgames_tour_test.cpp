// The three-games tour (scripts/tours/allgames.txt) played as CI plays it: the slot screen with the
// dice game, mini poker and Hi-Lo open over it at once, the reels spinning under them. The dice
// phases last 59 s, longer than the tour takes; the slot spin loses.
#include <chrono>

#include "tests/desktop/TourTest.h"

namespace {

using namespace std::chrono_literals;

class AllGamesTour : public TourTest {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        TourTest::adjustOptions(options);
        options.taiXiuPhases = {59s, 59s, 59s};
    }
};

TEST_F(AllGamesTour, OpensTheThreeGamesOverTheSpinningReelsAndLeavesItsScreenshots) {
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lose&account=demo1").status, 200);
    EXPECT_GE(playTour("allgames"), 2u);
}

}  // namespace
