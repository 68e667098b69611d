// The lobby of the other configuration versions the dev server announces: 10, the reduced lobby
// (scripts/tours/lobby-reduced.txt), and 12, the update prompt (scripts/tours/update-prompt.txt).
#include "tests/desktop/TourTest.h"

namespace {

template <int Version>
class VersionTour : public TourTest {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        TourTest::adjustOptions(options);
        options.configVersion = Version;
    }
};

using ReducedLobbyTour = VersionTour<10>;
using UpdatePromptTour = VersionTour<12>;

TEST_F(ReducedLobbyTour, ShowsTheReducedLobbyLoggedOutAndInWithItsMenu) {
    EXPECT_GE(playTour("lobby-reduced"), 3u);
}

TEST_F(UpdatePromptTour, ShowsThePromptOverTheLobby) {
    EXPECT_GE(playTour("update-prompt"), 1u);
}

}  // namespace
