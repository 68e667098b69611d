// The mini-games tour (scripts/tours/minigames.txt) played as CI plays it. The dev server's dice
// phases last 59 s, longer than the tour takes; the round ends on forced dice with demo1's second
// bet, while the tour looks on.
#include <chrono>

#include "tests/desktop/TourTest.h"

namespace {

using namespace std::chrono_literals;

class MiniGamesTour : public TourTest {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        TourTest::adjustOptions(options);
        options.taiXiuPhases = {59s, 59s, 59s};
    }
};

TEST_F(MiniGamesTour, PlaysARoundFromTheLobbyAndOverTheRollingReels) {
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lose,lose,lose&account=demo1").status, 200);
    // demo1's second bet (2 000 on Tai in Bit) ends the round on 6, 5, 4 before it is answered: the
    // end comes at the same moment of the tour's time on every run, however busy the machine.
    ASSERT_EQ(get(base() + "/dev/taixiu/dice?values=6,5,4").status, 200);
    ASSERT_EQ(get(base() + "/dev/taixiu/end-round-at?currency=1&side=2&total=2000").status, 200);
    EXPECT_GE(playTour("minigames"), 8u);
}

}  // namespace
