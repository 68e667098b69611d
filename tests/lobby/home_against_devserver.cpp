// The home screen end to end against a vantor-devserver in this process: the launch with its
// configuration (served, failed over to the secondary host, or cached while the server is
// stopped), the create-name panel and logout, and the road from a paid room chosen logged out to
// the slot screen, also when the hub refuses the player on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/DottedNumber.h"
#include "app/StoredKeys.h"
#include "devserver/DevServer.h"
#include "engine/network/HttpResponse.h"
#include "engine/storage/StoredSettings.h"
#include "lobby/NotifyLayer.h"
#include "net/Http.h"
#include "net/SignalRClient.h"
#include "tests/lobby/HomeAgainstDevServer.h"

namespace {

using hometest::childOf;
using hometest::kMessageHubLost;
using hometest::kMessageNoServer;
using hometest::kMessageRetry;
using testing::Contains;
using testing::Not;

TEST_F(HomeAgainstDevServer, TheFirstLaunchShowsTheFullLobby) {
    auto home = openHome();
    EXPECT_EQ(home->getVersion(), 11);
    EXPECT_TRUE(g_bNewVersion);
    EXPECT_EQ(g_szPortal, base());
    EXPECT_EQ(g_szUrlCaptcha, base() + "/api/Captcha/Get");
    EXPECT_EQ(messageCount(*home), 0);
    EXPECT_NE(childOf<StartGameLayer>(*home), nullptr);
    auto banner = std::dynamic_pointer_cast<NotifyLayer>(home->getChildByName("NotifyLayer"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->getEvents().empty());
    for (const char* name :
         {"btnNews", "btnGiftCode", "btnPayment", "btnLogin", "btnRegister", "btnFB", "btnMenu"})
        EXPECT_TRUE(widget(*home, name).isVisible()) << name;
    EXPECT_FALSE(widget(*home, "pnlInfo").isVisible());
    // The seeded pools of the three paid rooms.
    EXPECT_EQ(labelText(*home, "lbJackpot1"), "500.000");
    EXPECT_EQ(labelText(*home, "lbJackpot2"), "5.000.000");
    EXPECT_EQ(labelText(*home, "lbJackpot3"), "50.000.000");
    const std::string cachedText = engine::StoredSettings::instance().getString(stored::kInfoGame);
    EXPECT_NE(cachedText.find("\"portal\":\"" + base() + "\""), std::string::npos) << cachedText;
    EXPECT_THAT(bridgeNames(), Contains("InitSDKInfo"));
}

TEST_F(HomeAgainstDevServer, APrimaryHostThatIsDownIsRetriedAgainstTheSecondary) {
    devGet("/dev/fault?service=config-primary&mode=down");
    auto home = openHome();
    EXPECT_THAT(messageTexts(*home), Contains(kMessageRetry));
    EXPECT_FALSE(g_rpDocumentInfo.IsObject());
    tap(dialogClose(*home));
    waitForReplies();
    EXPECT_EQ(messageCount(*home), 0);
    EXPECT_EQ(g_szPortal, base());
    EXPECT_TRUE(g_bNewVersion);
    EXPECT_EQ(home->getConfigHost(), buildSettings().configHostSecondary);
}

TEST_F(HomeAgainstDevServer, ALaunchWithTheServerStoppedUsesTheCachedDocument) {
    auto first = openHome();
    const std::string cachedText = engine::StoredSettings::instance().getString(stored::kInfoGame);
    ASSERT_FALSE(cachedText.empty());
    first->removeFromParent();
    frames(1.0 / 60.0);
    g_rpDocumentInfo.SetNull();
    g_bNewVersion = false;

    stopDevServer();
    auto home = openHome();
    EXPECT_THAT(messageTexts(*home), Not(Contains(kMessageRetry)));
    EXPECT_TRUE(g_rpDocumentInfo.IsObject());
    EXPECT_EQ(home->getVersion(), 11);
    EXPECT_TRUE(g_bNewVersion);
    EXPECT_NE(home->getChildByName("NotifyLayer"), nullptr);
    // The jackpot service is down with the rest: the general message, once.
    EXPECT_THAT(messageTexts(*home), Contains(kMessageNoServer));
    EXPECT_EQ(engine::StoredSettings::instance().getString(stored::kInfoGame), cachedText);
}

TEST_F(HomeAgainstDevServer, NamingLogoutThenAPaidRoomChosenLoggedOutEndsInTheSlotScreen) {
    recordOpened();
    auto home = openHome();
    closeStartPage(*home);

    // "Tester" has no display name yet.
    tap(widget(*home, "btnLogin"));
    typeLogin(*home, "Tester", "matkhau1");
    auto panel = home->getChildByTag(HomeLayer::kTagCreateName);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "200.000");
    home->getNameBox()->setText("Người Thử");
    tap(widget(*panel, "btnAccept"));
    waitForReplies();
    EXPECT_TRUE(hasMessage(*home, "Đặt tên nhân vật thành công."));
    EXPECT_EQ(home->getChildByTag(HomeLayer::kTagCreateName), nullptr);
    EXPECT_EQ(labelText(*home, "lblName"), "Người Thử");
    tap(dialogClose(*home));

    tap(widget(*home, "btnLogout"));
    EXPECT_FALSE(widget(*home, "pnlInfo").isVisible());
    EXPECT_TRUE(widget(*home, "btnLogin").isVisible());
    EXPECT_TRUE(g_strCookie.empty());

    tap(widget(*home, "btn3"));
    ASSERT_NE(childOf<LoginLayer>(*home), nullptr);
    typeLogin(*home, "Tester", "matkhau1");
    EXPECT_EQ(g_szUSerFullName, "Người Thử");
    ASSERT_NE(g_webSocketGame, nullptr);
    expectSlotOneSecondAfterOpened();
    EXPECT_EQ(g_nTypeRoom, 3);
    EXPECT_TRUE(g_webSocketGame->isConnected());
}

TEST_F(HomeAgainstDevServer, AHubRefusedWhileConnectingSendsThePlayerBackThroughTheLoginForm) {
    recordOpened();
    engine::StoredSettings::instance().setBool(stored::kRemember, true);
    // Negotiation passes, the WebSocket handshake is refused.
    devGet("/dev/fault?service=hub&mode=slow&ms=0");
    auto home = openHome();
    closeStartPage(*home);
    tap(widget(*home, "btn3"));
    typeLogin(*home, "demo1", "demo123");
    // The refusal may already have come while the login's replies were taken: wait for its dialog.
    ASSERT_TRUE(stepUntil([&] { return hasMessage(*home, kMessageHubLost); }));
    EXPECT_EQ(g_webSocketGame, nullptr);
    // The hub is back; closing the message on the lobby empties the session and reopens the form.
    EXPECT_EQ(dimLayers(*scene), 1);
    devGet("/dev/fault?service=hub&mode=none");
    tap(dialogClose(*home));
    EXPECT_EQ(dimLayers(*scene), 1) << "the login form logging in again";
    EXPECT_NE(childOf<LoginLayer>(*home), nullptr);
    EXPECT_FALSE(g_bDisconnected);
    // The form logs in again by itself with the remembered account, and the room chosen goes on.
    waitForReplies();
    EXPECT_EQ(childOf<LoginLayer>(*home), nullptr);
    EXPECT_EQ(g_szUSerFullName, "Người Chơi Một");
    ASSERT_NE(g_webSocketGame, nullptr);
    expectSlotOneSecondAfterOpened();
    EXPECT_EQ(g_nTypeRoom, 3);
}

}  // namespace
