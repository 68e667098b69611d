// The lobby of the other configuration versions the dev server announces: 10, the reduced lobby
// (scripts/tours/lobby-reduced.txt), and 12, the update prompt (scripts/tours/update-prompt.txt);
// and the retry dialog when no configuration host answers (scripts/tours/config-retry.txt).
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

using ConfigRetryTour = TourTest;

TEST_F(ConfigRetryTour, OffersToTryAgainWhenNeitherHostAnswers) {
    for (const char* host : {"config-primary", "config-secondary"}) {
        ASSERT_EQ(get(base() + "/dev/fault?service=" + host + "&mode=down").status, 200) << host;
    }
    EXPECT_GE(playTour("config-retry"), 1u);
}

}  // namespace
