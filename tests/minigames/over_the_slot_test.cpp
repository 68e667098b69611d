// The launcher on the slot screen headless: added only for a player logged in with the full lobby,
// where it belongs; and the dice game played over the reels while they roll, its balance reaching
// the slot's label for Bit alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameConfig.h"
#include "tests/minigames/MiniGameTest.h"
#include "tests/slot/RodEvedTest.h"

namespace {

using minigametest::invocation;
// The mini-game connection's message (the slot fixture's deliver is the game hub's spin result).
void toGames(const std::string& text) {
    minigametest::deliver(text);
}

class OverTheSlot : public slottest::RodEvedTest {
protected:
    void SetUp() override {
        RodEvedTest::SetUp();
        const std::string game = R"({"url":")" + server.url("/minigame") + R"(","hub":"taiXiuHub"})";
        ASSERT_TRUE(config::load(R"({"taixiu":)" + game + "}"));
    }
    void TearDown() override {
        g_miniGameWebSocket.reset();
        engine::WebSocket::shutdown();
        RodEvedTest::TearDown();
    }
};

TEST_F(OverTheSlot, TheLauncherComesOnlyForAPlayerOfTheFullLobby) {
    struct Case {
        int account;
        bool newVersion;
        bool launcher;
    };
    for (const Case& c : {Case{12, true, true}, Case{12, false, false}, Case{0, true, false}}) {
        g_nMyAccountId = c.account;
        g_bNewVersion = c.newVersion;
        auto screen = open(2);
        auto launcher = std::dynamic_pointer_cast<MiniGames>(screen->getChildByTag(MiniGames::kTag));
        EXPECT_EQ(launcher != nullptr, c.launcher) << c.account << " " << c.newVersion;
        if (launcher) {
            EXPECT_EQ(launcher->getLocalZOrder(), MiniGames::kZOrder);
            EXPECT_EQ(widget(*launcher, "btnMiniGames").getPosition(), engine::Vec2(95, 50));
        }
        engine::Director::instance().popScene();
        testsupport::advance(1.0 / 60.0);
    }
}

TEST_F(OverTheSlot, TheDiceGamePlaysWhileTheReelsRollAndItsBitBalanceReachesTheSlot) {
    g_nMyAccountId = 12;
    g_bNewVersion = true;
    auto screen = open(2);
    notify(slottest::hubMessage("joinGame", slottest::Result{}.json()));
    auto& launcher = dynamic_cast<MiniGames&>(*screen->getChildByTag(MiniGames::kTag));
    tap(widget(*screen, "btnSpin"));
    ASSERT_TRUE(screen->session().spinning);

    tap(widget(launcher, "btnMiniGames"));
    testsupport::advance(MiniGames::kListSeconds);
    tap(widget(launcher, "btnDice"));
    auto game = std::dynamic_pointer_cast<TaiXiu>(launcher.getChildByName("TAI_XIU"));
    ASSERT_NE(game, nullptr);
    toGames(invocation("currentSession", R"({"GameSessionID":3,"GameStatus":1,"RemainBetting":20})"));
    tap(widget(*game, "btnSelectTai"));
    toGames(R"({"I":"0","R":0})");
    toGames(invocation("betOfAccount", R"([{"AccountID":12,"LocationID":2,"BetValue":10}],999990)"));
    EXPECT_EQ(minigametest::textOf(*game, "lblMessage"), "Đặt thành công");
    EXPECT_EQ(minigametest::textOf(*game, "lblBetValueTai"), "10");
    EXPECT_TRUE(screen->session().spinning) << "the reels still roll";
    EXPECT_EQ(label(*screen, "lblTotalStar"), "999.990");

    tap(widget(*game, "btnBac"));
    toGames(invocation("betOfAccount", R"([],777)"));
    EXPECT_EQ(g_lTotalBac, 777);
    EXPECT_EQ(label(*screen, "lblTotalStar"), "999.990") << "a Bac balance leaves the slot's label";

    // The spin ends as it would without the game.
    deliver(slottest::Result{});
    testsupport::advance(3.6);
    EXPECT_FALSE(screen->session().spinning);
    waitForReplies();
}

}  // namespace
