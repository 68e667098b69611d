// The slot screen against vantor-devserver: the try room over the statistics host, the paid rooms
// over the game hub joined as the home screen joins it, and outcomes forced where a test needs one.
// Frames advance virtual time while the network answers in real time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "account/AccountSummary.h"
#include "app/BuildSettings.h"
#include "app/DottedNumber.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/StoredKeys.h"
#include "engine/audio/Audio.h"
#include "engine/base/Assets.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Text.h"
#include "net/SignalRClient.h"
#include "slot/RodEvedLayer.h"
#include "support/ScreenTest.h"
#include "tests/devserver/DevServerFixture.h"
#include "tests/slot/SlotAgainstDevServer.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr int64_t kTryBalance = 10000000;  // what the dev server gives every try player

using slottest::Screen;

// Keeps the hub client, the login and the count of results for the tests. A test logs in, forces
// an outcome where it needs one, opens a room and then pumps frames until a condition holds,
// because the replies arrive in real time.
class RodEvedAgainstDevServer : public slottest::SlotAgainstDevServer {
protected:
    void SetUp() override {
        SlotAgainstDevServer::SetUp();
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kGameNotify, [this](const engine::CustomEvent& event) {
                // The closing quote in the pattern keeps "resultSpinBonus" out of the count.
                if (std::string(event.data()).find("\"M\":\"resultSpin\"") != std::string::npos) ++results;
            });
    }

    // Both hub clients go before the base class shuts the web sockets down.
    void TearDown() override {
        g_webSocketGame.reset();
        m_otherDevice.reset();
        SlotAgainstDevServer::TearDown();
    }

    // Logged in as the login form leaves the session, with the game hub open as the home screen
    // opens it before it pushes a paid room.
    void logInWithHub(const std::string& name, const std::string& password) {
        const Reply reply = login(name, password);
        ASSERT_TRUE(reply.ok) << reply.body;
        readAccountSummary(reply.body);
        // The cookie without its first character is what balanceOf() is given later. It is kept
        // because the balance is to be asked for as this login, whatever happens to the global.
        m_cookie = g_strCookie.substr(1);
        bool opened = false;
        // Registered before connect(), so that the "opened" text cannot arrive unheard.
        const auto listener = engine::EventDispatcher::instance().addCustomEventListener(
            events::kGameNotify, [&](const engine::CustomEvent& event) {
                opened = opened || std::string(event.data()).find("\"opened\"") != std::string::npos;
            });
        g_webSocketGame = std::make_shared<SignalRClient>(
            config::text({"signalr", "url"}), config::text({"signalr", "hub"}), events::kGameNotify);
        g_webSocketGame->connect(g_strCookie);
        ASSERT_TRUE(pumpUntil([&] { return opened; }));
        engine::EventDispatcher::instance().removeListener(listener);
    }

    // Has to come before the spin it is meant for; a test may call it before or after logging in,
    // but here the screen is not yet open.
    void force(const std::string& outcome, const std::string& account) {
        ASSERT_EQ(get(base() + "/dev/slot/force?outcome=" + outcome + "&account=" + account).status, 200);
    }

    // The room goes into the global first, since createScene() takes no argument for it. Returns
    // once the waiting dialog is gone, which means that the join was answered.
    std::shared_ptr<RodEvedLayer> openSlot(int roomType) {
        g_nTypeRoom = roomType;
        auto slotScene = RodEvedLayer::createScene();
        engine::Director::instance().pushScene(slotScene);
        auto screen = std::dynamic_pointer_cast<RodEvedLayer>(slotScene->getChildren().front());
        EXPECT_TRUE(pumpUntil([&] { return !Screen::isLoading(*screen); }));
        return screen;
    }

    // Frames of `frame` seconds of virtual time until `done`, the network answering meanwhile;
    // false after `virtualSeconds` or 60 s of real time.
    static bool pumpUntil(const std::function<bool()>& done, double virtualSeconds = 60,
                          double frame = 0.05) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The condition is checked before a frame is run, so one that already holds costs no time.
        // With a `frame` of 0 the virtual time never grows, and the real-time deadline alone ends
        // the wait.
        for (double elapsed = 0; !done(); elapsed += frame) {
            if (elapsed > virtualSeconds || std::chrono::steady_clock::now() > deadline) return false;
            engine::Director::instance().step(frame);
            // Without this pause the virtual time could run out before the server had a chance to
            // answer: the default 60 s are 1200 frames, which now take at least 0.24 s.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // All three are needed: between two free spins the reels may stand still while the series goes
    // on, and a popup may still be open after the last roll.
    static bool settled(const RodEvedLayer& screen) {
        const SlotSession& s = screen.session();
        return !s.spinning && s.freeSpinsLeft == 0 && Screen::messageCount(screen) == 0;
    }

    static std::string label(const RodEvedLayer& screen, const std::string& name) {
        return dynamic_cast<engine::ui::Text&>(Screen::widget(screen, name)).getString();
    }

    static void press(const RodEvedLayer& screen, const std::string& name) {
        Screen::tap(Screen::widget(screen, name));
    }

    // Asks the server each time, so that it can be held against the client's own g_lTotalBit.
    int64_t serverBalance() { return balanceOf(m_cookie); }

    int results = 0;  // "resultSpin" texts the hub delivered
    // A member, so that TearDown() drops it before the sockets are shut down, even when an
    // assertion ends the test early.
    std::shared_ptr<SignalRClient> m_otherDevice;

private:
    std::string m_cookie;
};

// The try room has no hub and so no count of results. A changed g_strPlayerFree, the state text of
// the last reply, tells that a spin was answered.
TEST_F(RodEvedAgainstDevServer, TheTryRoomJoinsAndSpinsOverTheStatisticsHost) {
    auto screen = openSlot(1);
    ASSERT_FALSE(g_strPlayerFree.empty());
    EXPECT_EQ(label(*screen, "lblTotalStar"), formatDotted(kTryBalance));
    const std::string joined = g_strPlayerFree;
    press(*screen, "btnSpin");
    ASSERT_TRUE(pumpUntil([&] { return g_strPlayerFree != joined; }));
    // The try room plays 20 lines at 10.000, a stake of 200.000. The win is added because the
    // outcome is not forced.
    EXPECT_EQ(screen->session().tryBalance, kTryBalance - 20 * 10000 + screen->session().winAmount);
    // The longer limit leaves room for a free-spin series, which an outcome that is not forced may
    // bring.
    ASSERT_TRUE(pumpUntil([&] { return settled(*screen); }, 300));
    EXPECT_EQ(label(*screen, "lblTotalStar"), formatDotted(screen->session().tryBalance));

    const std::string before = g_strPlayerFree;
    press(*screen, "btnSpin");
    ASSERT_TRUE(pumpUntil([&] { return g_strPlayerFree != before; }))
        << "the dev server took the state text of the first spin";
}

TEST_F(RodEvedAgainstDevServer, APaidRoomJoinsAndAWinningSpinIsPaid) {
    logInWithHub("demo1", "demo123");
    force("lines", "demo1");
    auto screen = openSlot(2);
    EXPECT_EQ(label(*screen, "lblTotalStar"), "5.000.000");
    press(*screen, "btnSpin");
    ASSERT_TRUE(pumpUntil([&] { return results == 1; }));
    EXPECT_EQ(label(*screen, "lblTotalStar"), "4.999.900") << "the stake leaves while the reels roll";
    ASSERT_FALSE(screen->session().prizeLines.empty());
    const int64_t win = screen->session().winAmount;
    EXPECT_GT(win, 0);
    ASSERT_TRUE(pumpUntil([&] { return settled(*screen); }));
    EXPECT_EQ(g_lTotalBit, 5000000 - 100 + win);
    EXPECT_EQ(serverBalance(), g_lTotalBit);
    EXPECT_EQ(label(*screen, "lblTotalStar"), formatDotted(g_lTotalBit));
    EXPECT_EQ(label(*screen, "lblTotalWined"), formatDotted(win));
    expectConserved("after a winning spin");
}

TEST_F(RodEvedAgainstDevServer, AFreeSpinSeriesPlaysItselfOutWithoutATouch) {
    logInWithHub("demo2", "demo123");
    force("freespins", "demo2");
    auto screen = openSlot(2);
    press(*screen, "btnSpin");
    ASSERT_TRUE(pumpUntil([&] { return results == 1; }));
    // Read as soon as the first result is in, before the series counts down.
    const int series = screen->session().freeSpinsLeft;
    ASSERT_GT(series, 0);
    EXPECT_TRUE(screen->session().newFreeSpins);
    // The spin that won the series brings a result too, so a series of 3 needs at least 4 results.
    // The limit is 900 s because the spins follow one another in virtual time.
    ASSERT_TRUE(pumpUntil([&] { return results > series && settled(*screen); }, 900));
    EXPECT_FALSE(Screen::widget(*screen, "lblTurnFree").isVisible());
    EXPECT_TRUE(Screen::widget(*screen, "btnSpin").isTouchEnabled());
    EXPECT_EQ(serverBalance(), g_lTotalBit);
    EXPECT_EQ(label(*screen, "lblTotalStar"), formatDotted(g_lTotalBit));
    expectConserved("after a free-spin series");
}

TEST_F(RodEvedAgainstDevServer, ABonusIsFinishedWithTheServerAndItsPopupShowsThePrize) {
    logInWithHub("demo1", "demo123");
    force("bonus", "demo1");
    auto screen = openSlot(2);
    press(*screen, "btnSpin");
    ASSERT_TRUE(pumpUntil([&] { return results == 1; }));
    ASSERT_TRUE(screen->session().bonusPending);
    // Built now, while the session still holds this bonus; the popup opens later.
    const std::string expected = "Bạn đã trúng giải Bonus x" +
                                 std::to_string(screen->session().bonusMultiplier) + " Bạn nhận được " +
                                 formatDotted(screen->session().bonusPrize) + " KNB";
    ASSERT_TRUE(pumpUntil([&] { return Screen::messageCount(*screen) == 1; }));
    EXPECT_THAT(Screen::messageTexts(*screen), Contains(expected));
    EXPECT_EQ(g_lTotalBit, serverBalance()) << "from the server's resultSpinBonus";
    ASSERT_TRUE(pumpUntil([&] { return settled(*screen); }, 10)) << "the popup closes itself";
    EXPECT_EQ(label(*screen, "lblTotalStar"), formatDotted(serverBalance()));
    expectConserved("after a bonus");
}

TEST_F(RodEvedAgainstDevServer, AutoSpinStopsWhenTheBalanceNoLongerPaysAStake) {
    // Stored before the screen is opened, because the screen takes its lines from the settings
    // when it is created.
    engine::StoredSettings::instance().setString(stored::kBetLines,
                                                 "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    engine::StoredSettings::instance().setInt(stored::kTotalLine, 20);
    logInWithHub("Tester", "matkhau1");  // 200.000: one stake of room 4 on 20 lines
    force("lose", "Tester");
    auto screen = openSlot(4);
    ASSERT_EQ(screen->session().totalBet, 200000);
    press(*screen, "btnAutoSpin");
    EXPECT_TRUE(screen->session().autoSpin);
    // The forced loss takes the whole balance, so the next stake of 200.000 cannot be paid. A
    // single result shows that no second spin reached the server.
    ASSERT_TRUE(pumpUntil([&] { return !screen->session().autoSpin; }));
    EXPECT_EQ(results, 1);
    EXPECT_EQ(g_lTotalBit, 0);
    EXPECT_EQ(serverBalance(), 0);
    EXPECT_THAT(Screen::messageTexts(*screen), Contains(RodEvedLayer::kInsufficient));
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_TRUE(Screen::widget(*screen, "btnSpin").isTouchEnabled());
}

// The dev server refuses a spin with "R" -10002 for lines it does not know and -10001 for a stake
// the account cannot pay: the screen is idle again, says why, and shows the server's balance.
TEST_F(RodEvedAgainstDevServer, ASpinTheHubRefusesEndsWithTheReasonAndTheServersBalance) {
    logInWithHub("Tester", "matkhau1");  // 200.000
    auto& settings = engine::StoredSettings::instance();
    settings.setString(stored::kBetLines, "21");
    settings.setInt(stored::kTotalLine, 1);
    auto screen = openSlot(2);
    press(*screen, "btnSpin");
    ASSERT_TRUE(pumpUntil([&] { return !screen->session().spinning; }));
    EXPECT_THAT(Screen::messageTexts(*screen), Contains(RodEvedLayer::kSpinRefused));
    EXPECT_TRUE(Screen::widget(*screen, "btnSpin").isTouchEnabled());
    EXPECT_EQ(results, 0);
    // The next part needs a new screen: the changed lines and the other room are read on opening.
    engine::Director::instance().popScene();

    // One stake of room 4 on 20 lines takes it all; the client then believes it still has one.
    settings.setString(stored::kBetLines, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    settings.setInt(stored::kTotalLine, 20);
    force("lose", "Tester");
    screen = openSlot(4);
    press(*screen, "btnSpin");
    ASSERT_TRUE(pumpUntil([&] { return settled(*screen); }));
    ASSERT_EQ(serverBalance(), 0);
    // The client checks the balance itself before it sends a spin. This false amount gets the spin
    // past that check, so that the refusal comes from the hub.
    g_lTotalBit = 200000;
    press(*screen, "btnSpin");
    // Waits for the balance as well as for the end of the spin, as the corrected amount may come
    // later than the refusal.
    ASSERT_TRUE(pumpUntil([&] { return !screen->session().spinning && g_lTotalBit == 0; }));
    EXPECT_THAT(Screen::messageTexts(*screen), Contains(RodEvedLayer::kInsufficient));
    EXPECT_EQ(label(*screen, "lblTotalStar"), "0") << "the balance the server holds";
    EXPECT_EQ(results, 1);
    const size_t scenes = engine::Director::instance().sceneCount();
    // Removes the dialog that gives the reason, so that the way back is tried on the bare screen.
    screen->removeChildByTag(kTagDialog);
    press(*screen, "btnBack");
    EXPECT_EQ(engine::Director::instance().sceneCount(), scenes - 1);
}

TEST_F(RodEvedAgainstDevServer, TheHubDroppingMidSpinEndsInTheDisconnectionDialogAndTheFirstScreen) {
    logInWithHub("demo1", "demo123");
    auto screen = openSlot(2);
    press(*screen, "btnSpin");
    // The result is in but the reels still roll, which is the state the disconnection has to hit.
    ASSERT_TRUE(pumpUntil([&] { return results == 1; }));
    ASSERT_TRUE(screen->session().spinning);

    // The same account on another device: the server ends this one's hub connection.
    ASSERT_TRUE(login("demo1", "demo123").ok);
    // The last argument is the name under which a client's texts are dispatched. With a name of
    // its own, this client is heard neither by the screen nor by the fixture's count.
    m_otherDevice =
        std::make_shared<SignalRClient>(config::text({"signalr", "url"}), "gameHub", "OtherDevice");
    m_otherDevice->connect(g_strCookie);
    ASSERT_TRUE(pumpUntil([] { return g_webSocketGame == nullptr; }, 0, 0));  // the reels stand still
    ASSERT_TRUE(screen->session().spinning);
    // The close that follows the server's message does not cover it: one dialog, the server's words.
    EXPECT_EQ(Screen::messageCount(*screen), 1);
    const auto texts = Screen::messageTexts(*screen);
    EXPECT_THAT(texts, Contains("Tài khoản của bạn đã đăng nhập trên thiết bị khác."));
    EXPECT_THAT(texts, Not(Contains(RodEvedLayer::kDisconnected)));

    ASSERT_TRUE(pumpUntil([&] { return !screen->session().spinning; }, 10)) << "the roll still ends";
    // Closing the dialog has to leave the slot screen for the scene that the fixture started with,
    // the one scene counted below.
    auto dialog = screen->getChildByTag(kTagDialog);
    ASSERT_NE(dialog, nullptr);
    Screen::tap(*std::dynamic_pointer_cast<engine::ui::Widget>(dialog->findDescendantByName("btnClose")));
    EXPECT_TRUE(g_bDisconnected);
    EXPECT_EQ(engine::Director::instance().sceneCount(), 1u);
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kGameNotify), 1u)
        << "the screen took back its own listener; the fixture's counter stays";
}

}  // namespace
