// The mini games' lists tour (scripts/tours/minigame-lists.txt): the rankings and histories of the
// three games.
#include "tests/desktop/TourTest.h"

namespace {

using namespace std::chrono_literals;

class MiniGameListsTour : public TourTest {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        TourTest::adjustOptions(options);
        options.taiXiuPhases = {59s, 59s, 59s};
    }
};

TEST_F(MiniGameListsTour, OpensTheRankingsAndHistoriesOfTheThreeGames) {
    EXPECT_GE(playTour("minigame-lists"), 5u);
}

}  // namespace
