// The home screen headless: rooms and the login they need, the game hub against a loopback hub
// (tests/peers/ws_peer.js), the create-name panel, the jackpots, the balance events, the Facebook
// session and the return after a lost hub.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "account/DangKyLayer.h"
#include "account/ForgotLayer.h"
#include "app/BridgeNames.h"
#include "app/DottedNumber.h"
#include "engine/host/Bridge.h"
#include "engine/render/Sprite.h"
#include "lobby/MenuLayer.h"
#include "lobby/PopupLayer.h"
#include "net/Encoding.h"
#include "net/SignalRClient.h"
#include "support/NodePeer.h"
#include "tests/lobby/HomeTest.h"
#include "topup/NapLayer.h"

namespace {

using hometest::childOf;
using hometest::kMessageHubLost;
using hometest::kMessageNoServer;
using testing::Contains;
using testing::IsEmpty;
using testing::Not;
using testsupport::CannedResponse;

// The create-name panel shows this text for a name that is too short or too long as well as for an
// empty one; the NameCase table below has both kinds.
constexpr const char* kNoName = "Bạn chưa nhập tên nhân vật!";
// Holds a plus and a slash so that percent-encoding changes it. The raw form and the encoded form,
// fb%2Bsecret%2Ftoken, can then be told apart in requests and in log lines.
constexpr const char* kAccessToken = "fb+secret/token";

// Reads the asset byte for byte: binary mode prevents newline translation, which would damage a
// picture. A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& asset) {
    std::ifstream in(std::string(VANTOR_BUILD_DIR) + "/assets/" + asset, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds three things to HomeTest: a real picture as the avatar reply, a hub process that a test
// starts when it needs one, and the recorded times at which that hub opened. Tests that never call
// startHub either stay away from the hub or feed its messages in through the event dispatcher.
class HomeLobby : public hometest::HomeTest {
protected:
    // The base class is set up first, because answer works on what it prepares. The reply carries
    // real PNG bytes and the matching content type, since the Facebook test expects a sprite to be
    // made from the downloaded avatar.
    void SetUp() override {
        HomeTest::SetUp();
        auto picture = CannedResponse::text(200, fileBytes("ui/icons/user.png"));
        picture.headers.push_back({"Content-Type", "image/png"});
        answer(avatarReply, picture);
    }

    // The peer is stopped last, so the hub process is still running while the base class takes its
    // part down.
    void TearDown() override {
        HomeTest::TearDown();
        peer.stop();
    }

    // The loopback hub, named `gameHub`, checking that the handshake carries the session cookie.
    void startHub() {
        // The cookie starts with a space because that is how the session cookie is kept after a
        // login; g_strCookie is " VSID=ck-77" in the Facebook test too. An ASSERT in a helper
        // returns from the helper alone, so a failed start leaves hubAddress unset and the test
        // body carries on.
        ASSERT_TRUE(peer.start(testsupport::peerScript(VANTOR_SOURCE_DIR, "ws_peer.js"),
                               {"--hub", "gameHub", "--cookie", " VSID=ck-77"}))
            << peer.error();
        // The port is known only once the peer has started. Tests call startHub before openHome,
        // so that the address is in place when the screen comes up.
        hubAddress = "http://127.0.0.1:" + std::to_string(peer.port()) + "/signalr/negotiate";
    }

    // Records the virtual time of every "opened" of the game hub. Subscribed before the screen
    // subscribes, so it hears "opened" before the screen drops its own listener.
    void recordOpened() {
        // The callback reads clock while the event is being dispatched, so each entry is the
        // virtual time of the event itself and not of the frame in which a test looks at it.
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kGameNotify, [this](const engine::CustomEvent& event) {
                // The quotes belong to the search text: they match the whole JSON string "opened"
                // and not a longer word that contains it.
                if (event.data().find("\"opened\"") != std::string_view::npos) openedAt.push_back(clock);
            });
    }

    // The host's answer to "loginFacebook".
    void answerFacebook() {
        // The assertion holds only while the lobby has its Facebook callback registered, so a test
        // cannot answer a login that nobody is waiting for. The avatar address points at the
        // loopback server, which makes the download visible in its request list.
        ASSERT_TRUE(engine::Bridge::instance().call(bridge::kOnLoginFacebook,
                                                    {{bridge::kAccountId, "100000000000001"},
                                                     {bridge::kDisplayName, "Bạn Facebook"},
                                                     {bridge::kUrlAvatar, server.url("/avatar.png?id=1")},
                                                     {bridge::kAccessToken, kAccessToken}}));
    }

    // Collects the peer's output lines that begin with "problem"; rfind with position 0 is a
    // prefix test, so the word further along a line does not count. An empty result means the peer
    // had no complaint.
    std::vector<std::string> peerProblems() const {
        std::vector<std::string> problems;
        for (const auto& line : peer.lines())
            if (line.rfind("problem", 0) == 0) problems.push_back(line);
        return problems;
    }

    // Version 11 gives the full lobby with the news, gift-code and payment buttons. It has to be
    // set before openHome, which loads the configuration. That version also puts a start page over
    // the lobby, and it is closed here so that the tests meet the lobby itself.
    std::shared_ptr<HomeLayer> openFullLobby() {
        version = 11;
        auto home = openHome();
        closeStartPage(*home);
        return home;
    }

    testsupport::NodePeer peer;
    // Virtual times in seconds, one for each "opened" event, on the same clock as slotAskedAt so
    // that the two can be subtracted.
    std::vector<double> openedAt;
};

// ---- Rooms, login and the game hub ---------------------------------------------------------------

TEST_F(HomeLobby, RoomThreeLoggedOutLogsInAndShowsTheSlotOneSecondAfterTheHubOpened) {
    // A logged-out tap on a paid room remembers the room and shows the login form. The login
    // resumes the room by opening the hub, and the slot screen is asked for one second after the
    // hub reports "opened".
    startHub();
    recordOpened();
    auto home = openHome();
    tap(widget(*home, "btn3"));
    EXPECT_EQ(g_nTypeRoom, 3);
    EXPECT_TRUE(home->isPendingRoom());
    auto form = childOf<LoginLayer>(*home);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getLocalZOrder(), 30);
    // The hub waits for the login because its handshake has to carry the session cookie, which
    // does not exist yet.
    EXPECT_EQ(g_webSocketGame, nullptr);

    typeLogin(*home, "tester", "matkhau1");
    EXPECT_EQ(childOf<LoginLayer>(*home), nullptr);
    EXPECT_EQ(g_nMyAccountId, 77);
    EXPECT_TRUE(widget(*home, "pnlInfo").isVisible());
    EXPECT_FALSE(widget(*home, "btnLogin").isVisible());
    // Nothing was tapped after the login: the pending room alone made the lobby connect. The
    // loading sign stays up until the slot screen takes over.
    ASSERT_NE(g_webSocketGame, nullptr);
    EXPECT_TRUE(isLoading(*home));

    ASSERT_TRUE(stepUntil([&] { return !openedAt.empty(); }));
    EXPECT_TRUE(isLoading(*home));
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kGameNotify), 1u)
        << "the lobby hands the hub over: only the recorder still listens";
    // Steps of one frame keep the measurement fine. The tolerance of 1e-9 is far below a frame of
    // about 0.0167 s, so asking even one frame early or late fails the test.
    ASSERT_TRUE(stepUntil([&] { return !slotAskedAt.empty(); }, 1.0 / 60.0));
    EXPECT_NEAR(slotAskedAt[0] - openedAt[0], 1.0, 1e-9);
    // One more frame shows that the request is not repeated. By then the slot scene lies over the
    // lobby, which makes two scenes, and the lobby has given up its Facebook callback.
    frames(1.0 / 60.0);
    EXPECT_EQ(slotAskedAt.size(), 1u);
    EXPECT_EQ(engine::Director::instance().sceneCount(), 2u);
    EXPECT_FALSE(isLoading(*home));
    EXPECT_FALSE(engine::Bridge::instance().hasCallback(bridge::kOnLoginFacebook));
    // The hub's own view of the handshake: it accepted the connection and reported no wrong name
    // or cookie.
    EXPECT_THAT(peer.lines(), Contains("connect-ok"));
    EXPECT_THAT(peerProblems(), IsEmpty());
}

TEST_F(HomeLobby, TheMenuAskedLoggedOutOpensAfterLoginAndOnlyClosingTheFormClearsTheFlags) {
    auto home = openHome();
    tap(widget(*home, "btnMenu"));
    EXPECT_TRUE(home->isPendingMenu());
    ASSERT_NE(childOf<LoginLayer>(*home), nullptr);
    // Closing the form abandons what was asked for. Without that, a later login made for another
    // reason would open the menu or enter the room unasked.
    tap(widget(*childOf<LoginLayer>(*home), "btnClose"));
    EXPECT_FALSE(home->isPendingMenu());

    tap(widget(*home, "btn4"));
    tap(widget(*childOf<LoginLayer>(*home), "btnClose"));
    EXPECT_FALSE(home->isPendingRoom());

    tap(widget(*home, "btnMenu"));
    typeLogin(*home, "tester", "matkhau1");
    auto menu = childOf<MenuLayer>(*home);
    ASSERT_NE(menu, nullptr) << "the menu opens once logged in";
    EXPECT_EQ(menu->getLocalZOrder(), MenuLayer::kZOrder);
    // The menu needs the login but not the hub, so no connection is made for it.
    EXPECT_EQ(g_webSocketGame, nullptr);
    // The login acts on the flag but does not clear it, so the flag is still set while the menu is
    // open.
    EXPECT_TRUE(home->isPendingMenu());
    // A touch beside the menu slides it away.
    tap(widget(*menu, "pnlMenu"));
    // The menu leaves the lobby when its slide has run its full time, not at the touch.
    testsupport::advance(MenuLayer::kSlideSeconds);
    EXPECT_EQ(childOf<MenuLayer>(*home), nullptr);

    // Logged in, a room goes to the hub at once.
    tap(widget(*home, "btn2"));
    EXPECT_EQ(g_nTypeRoom, 2);
    EXPECT_EQ(childOf<LoginLayer>(*home), nullptr);
    EXPECT_NE(g_webSocketGame, nullptr);
    EXPECT_TRUE(isLoading(*home));
}

// Each form reports back through an event the lobby listens for while the form is open. The
// listener counts of 0 show that the listener goes with the form; one left behind would make a
// second form report twice.
TEST_F(HomeLobby, TheAccountFormsOpenOverTheLobbyAndReportBackOnce) {
    auto home = openHome();
    tap(widget(*home, "btnRegister"));
    auto registration = childOf<DangKyLayer>(*home);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->getLocalZOrder(), 30);
    waitForReplies();  // its captcha
    tap(widget(*registration, "btnClose"));
    EXPECT_EQ(childOf<DangKyLayer>(*home), nullptr);
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventRegister), 0u);

    tap(widget(*home, "btnLogin"));
    // Password recovery replaces the login form's part in the exchange: it lies at depth 100 where
    // the login form has 30, and the login listener is gone once it is open.
    tap(widget(*childOf<LoginLayer>(*home), "btnForgot"));
    auto recovery = childOf<ForgotLayer>(*home);
    ASSERT_NE(recovery, nullptr);
    EXPECT_EQ(recovery->getLocalZOrder(), 100);
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventLogin), 0u);
    // Takes the outstanding replies before the test ends, so that none is left for the teardown.
    waitForReplies();
}

// Room 1 goes from the tap to the slot screen directly: no form, and no wait of a second, since
// slotAskedAt is already filled before a frame has run.
TEST_F(HomeLobby, TheTryRoomNeedsNoLogin) {
    auto home = openHome();
    tap(widget(*home, "btn1"));
    EXPECT_EQ(g_nTypeRoom, 1);
    EXPECT_EQ(slotAskedAt.size(), 1u);
    EXPECT_EQ(childOf<LoginLayer>(*home), nullptr);
    EXPECT_FALSE(engine::Bridge::instance().hasCallback(bridge::kOnLoginFacebook));
    // Back from the try room logged out, nothing happens on entry.
    frames(1.0 / 60.0);
    engine::Director::instance().popScene();
    // Entering the lobby again registers the Facebook callback that the visit to the slot took
    // away. No room or menu was pending, so no login form appears.
    EXPECT_TRUE(engine::Bridge::instance().hasCallback(bridge::kOnLoginFacebook));
    EXPECT_EQ(childOf<LoginLayer>(*home), nullptr);
}

// With the hub already open a paid room goes straight to the slot screen, which takes the
// lobby's Facebook selector away as every way in does; back in the lobby, the mini games' balance
// changes still reach it.
TEST_F(HomeLobby, AVisitToTheSlotScreenLeavesTheLobbyFollowingTheBalance) {
    // With an empty factory the lobby pushes a scene holding a slot screen whose back button
    // works, which this test needs for the way back.
    HomeLayer::setSlotSceneFactory({});
    auto home = openFullLobby();
    logIn(*home);
    // The room finds g_webSocketGame already set, so the tap pushes the slot scene at once instead
    // of connecting and waiting for "opened".
    g_webSocketGame = std::make_shared<SignalRClient>("http://127.0.0.1:9/signalr/negotiate", "gameHub",
                                                      events::kGameNotify);
    tap(widget(*home, "btn2"));
    ASSERT_EQ(engine::Director::instance().sceneCount(), 2u);
    EXPECT_FALSE(engine::Bridge::instance().hasCallback(bridge::kOnLoginFacebook));
    auto slot = engine::Director::instance().runningScene()->getChildren().front();
    // Hands the slot screen a joinGame message as the hub would send it, with no hub behind it.
    // Its balance of 150000 differs from the 777000 sent later, so the final check cannot pass on
    // an old value.
    engine::EventDispatcher::instance().dispatchCustomEvent(
        events::kGameNotify,
        R"({"M":[{"H":"gameHub","M":"joinGame","A":[{"SpinData":{"Jackpot":1,"Balance":150000}}]}]})");
    tap(widget(*slot, "btnBack"));
    ASSERT_EQ(engine::Director::instance().sceneCount(), 1u);
    EXPECT_TRUE(engine::Bridge::instance().hasCallback(bridge::kOnLoginFacebook));

    // Type 1 is the balance the label shows. The check fails if the lobby's listener did not
    // survive the visit, or was not registered again on the return.
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kOnBalanceChange,
                                                            R"({"Balance":777000, "Type":1})");
    EXPECT_EQ(g_lTotalBit, 777000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "777.000");
}

struct LostHubCase {
    const char* name;
    // Chooses the kind of login before the hub is lost, and with it how the lobby is expected to
    // log in again afterwards.
    bool facebook;
};

class HomeLostHub : public HomeLobby, public testing::WithParamInterface<LostHubCase> {};

// Follows a refused hub from the dialog to the new login. While the dialog is up the session is
// intact and g_bDisconnected is false; closing the dialog empties the session and starts the login
// again in the manner of the previous one.
TEST_P(HomeLostHub, AcknowledgedMarksDisconnectedAndTheNextEntryLogsInAgain) {
    startHub();
    // The peer serves "gameHub", so a configuration that names another hub makes it refuse. The
    // name has to change before openHome loads that configuration.
    hubName = "otherHub";  // the hub refuses the handshake
    auto home = openHome();
    tap(widget(*home, "btn3"));
    if (GetParam().facebook) {
        tap(widget(*childOf<LoginLayer>(*home), "btnFB"));
        // InitSDKInfo comes from opening the lobby and loginFacebook from the tap. Comparing the
        // whole list also shows that nothing else was sent to the host.
        EXPECT_EQ(bridgeNames(), (std::vector<std::string>{"InitSDKInfo", "loginFacebook"}));
        answerFacebook();
        waitForReplies();
        EXPECT_TRUE(home->isFacebookSession());
    } else {
        typeLogin(*home, "tester", "matkhau1");
    }
    // The refusal may already have come while the login's replies were taken: wait for its dialog.
    ASSERT_TRUE(stepUntil([&] { return hasMessage(*home, kMessageHubLost); }));
    // Gives a second report of the same loss a frame in which to appear; the count of one dialog
    // shows that the loss is announced once.
    frames(1.0 / 60.0);
    EXPECT_EQ(messageCount(*home), 1);
    EXPECT_EQ(g_webSocketGame, nullptr);
    EXPECT_FALSE(isLoading(*home));
    EXPECT_FALSE(g_bDisconnected);

    // Closing it on the lobby itself is the return: the session is emptied and logging in again
    // starts at once, instead of leaving the lobby logged in on a dead hub.
    bridgeMessages->clear();
    tap(dialogClose(*home));
    EXPECT_EQ(messageCount(*home), 0);
    EXPECT_TRUE(g_strCookie.empty());
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_EQ(g_lTotalBit, 0);
    EXPECT_TRUE(engine::Bridge::instance().hasCallback(bridge::kOnLoginFacebook));
    EXPECT_TRUE(widget(*home, "btnLogin").isVisible());
    // Logging in again has started, so the mark is spent.
    EXPECT_FALSE(g_bDisconnected);
    // A Facebook session asks the host again and shows no form, while a password session shows the
    // form and sends the host nothing. The list was emptied before the dialog was closed, so it
    // holds just what the return caused.
    if (GetParam().facebook) {
        EXPECT_EQ(bridgeNames(), std::vector<std::string>{"loginFacebook"});
        EXPECT_EQ(childOf<LoginLayer>(*home), nullptr);
    } else {
        EXPECT_THAT(bridgeNames(), IsEmpty());
        EXPECT_NE(childOf<LoginLayer>(*home), nullptr);
    }
}

// No hub runs here: eventActive, called while the slot scene covers the lobby, is the whole
// trigger. The lobby comes back to the top, empties the session and shows the login form without a
// dialog to acknowledge first.
TEST_F(HomeLobby, AHubLostWhileAnotherScreenIsUpLogsInAgainOnTheReturn) {
    auto home = openHome();
    logIn(*home);
    tap(widget(*home, "btn1"));  // the try room over the lobby
    frames(1.0 / 60.0);
    ASSERT_EQ(engine::Director::instance().sceneCount(), 2u);
    home->eventActive();  // the lobby is shown again, and what a return does follows
    frames(1.0 / 60.0);
    EXPECT_EQ(engine::Director::instance().sceneCount(), 1u);
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_TRUE(g_strCookie.empty());
    EXPECT_NE(childOf<LoginLayer>(*home), nullptr);
    EXPECT_FALSE(g_bDisconnected);
}

// The case names become part of the test names, where GoogleTest accepts no spaces; the other
// tables in these tests do the same.
INSTANTIATE_TEST_SUITE_P(HomeSessions, HomeLostHub,
                         testing::Values(LostHubCase{"Password", false}, LostHubCase{"Facebook", true}),
                         [](const auto& info) { return info.param.name; });

// Both hub events are dispatched by hand, so their order is fixed: the server's message first,
// then the close. The close must neither replace the message nor stack the lost-hub dialog on it,
// and closing the message leads to the same new login as a lost hub.
TEST_F(HomeLobby, AServerMessageWhileConnectingIsShownAndClosingItLogsInAgain) {
    auto home = openHome();
    logIn(*home);
    tap(widget(*home, "btn2"));
    ASSERT_NE(g_webSocketGame, nullptr);
    engine::EventDispatcher::instance().dispatchCustomEvent(
        events::kGameNotify,
        R"({"C":"","M":[{"H":"gameHub","M":"message","A":["Tài khoản đang chơi nơi khác."]}]})");
    // The server closes the connection after its message: the message stays the one dialog.
    engine::EventDispatcher::instance().dispatchCustomEvent(
        events::kGameNotify,
        R"({"C":"","M":[{"H":"gameHub","M":"closed","A":["websocket instance closed"]}]})");
    frames(1.0 / 60.0);
    EXPECT_EQ(messageCount(*home), 1);
    EXPECT_TRUE(hasMessage(*home, "Tài khoản đang chơi nơi khác."));
    EXPECT_FALSE(hasMessage(*home, kMessageHubLost));
    // A second dialog would bring a second dimming layer, so this also catches one hidden behind
    // the first.
    EXPECT_EQ(dimLayers(*scene), 1);
    EXPECT_FALSE(isLoading(*home));
    tap(dialogClose(*home));
    EXPECT_EQ(messageCount(*home), 0);
    // The lobby no longer listens to the game hub, so late events from the old connection cannot
    // reach it during the new login.
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kGameNotify), 0u);
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_NE(childOf<LoginLayer>(*home), nullptr);
}

// ---- Create-name panel ---------------------------------------------------------------------------

TEST_F(HomeLobby, ALoginWithoutADisplayNameShowsTheCreateNamePanelNotTheRoom) {
    auto home = openHome();
    // An empty display name in the login reply is what calls for the panel. It is set after the
    // lobby is open and before the login that asks for it.
    answer(loginReply, account(""));
    tap(widget(*home, "btn3"));
    typeLogin(*home, "tester", "matkhau1");
    auto panel = home->getChildByTag(HomeLayer::kTagCreateName);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 1);
    // The login itself succeeded, but the room has to wait for a name: no hub is opened, and the
    // pending flag still remembers the room.
    EXPECT_EQ(g_webSocketGame, nullptr);
    EXPECT_TRUE(home->isPendingRoom());
    auto box = home->getNameBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPlaceholder(), "Nhập tên nhân vật");
    EXPECT_EQ(box->getFontColor(), engine::Color3B::white());
    EXPECT_EQ(box->getBackground(), "dangnhap/edtName.png");
    EXPECT_FALSE(widget(*panel, "imgName").isVisible());
}

struct NameCase {
    const char* name;
    std::string typed;
    // True when the name passes the local length check and the request goes out.
    bool sent;
};

class HomeCreateName : public HomeLobby, public testing::WithParamInterface<NameCase> {};

// The length that counts is that of the UTF-8 bytes, not of the letters, so accented Vietnamese
// names reach the upper limit early. A rejected name is answered with a message and never reaches
// the portal.
TEST_P(HomeCreateName, CountsTheNameInBytes) {
    auto home = openHome();
    logIn(*home, "");
    home->getNameBox()->setText(GetParam().typed);
    tap(widget(*home->getChildByTag(HomeLayer::kTagCreateName), "btnAccept"));
    waitForReplies();
    const auto sent = requestsTo("/api/Account/UpdateFullName");
    ASSERT_EQ(sent.size(), GetParam().sent ? 1u : 0u);
    if (!GetParam().sent) {
        EXPECT_TRUE(hasMessage(*home, kNoName));
        return;
    }
    // The account name and id come from the login; the typed name is percent-encoded because it
    // may hold spaces and accented letters. The cookie line has two spaces, one from the header
    // and one that the stored cookie begins with.
    EXPECT_EQ(sent[0].target, "/api/Account/UpdateFullName?accountName=tester&accountId=77&fullName=" +
                                  percentEncode(GetParam().typed));
    EXPECT_THAT(sent[0].headerLines, Contains("Cookie:  VSID=ck-77"));
}

// The accepted range is 4 to 18 bytes, tested on both sides of each end. In "Hà" the à takes two
// bytes, which makes 3 and is refused, and the n of "Hàn" makes 4. "Đỗ Thị Thu Hà" has 13
// characters counting spaces but 19 bytes: Đ takes 2, ỗ and ị 3 each, à 2, and the nine others 1
// each.
INSTANTIATE_TEST_SUITE_P(HomeNames, HomeCreateName,
                         testing::Values(NameCase{"Empty", "", false},
                                         NameCase{"ThreeBytesTwoLetters", "Hà", false},
                                         NameCase{"FourBytes", "Hàn", true},
                                         NameCase{"EighteenBytes", "Nguyễn Thị Hà", true},
                                         NameCase{"NineteenBytesThirteenLetters", "Đỗ Thị Thu Hà", false}),
                         [](const auto& info) { return info.param.name; });

struct NameReplyCase {
    const char* name;
    CannedResponse reply;
    std::string message;  // empty: none
    // Whether the player ends up with the name, which also means that the panel is gone.
    bool named;
};

class HomeNameReply : public HomeLobby, public testing::WithParamInterface<NameReplyCase> {};

// The typed name becomes the player's name when the portal answers with status 0, and not before.
// In every other case the panel stays and both the global and the label remain empty.
TEST_P(HomeNameReply, NamesThePlayerOnlyWhenThePortalAgrees) {
    auto home = openHome();
    logIn(*home, "");
    answer(nameReply, GetParam().reply);
    home->getNameBox()->setText("Người Thử");
    tap(widget(*home->getChildByTag(HomeLayer::kTagCreateName), "btnAccept"));
    EXPECT_TRUE(isLoading(*home));
    waitForReplies();
    EXPECT_FALSE(isLoading(*home));
    EXPECT_EQ(messageCount(*home), GetParam().message.empty() ? 0 : 1);
    if (!GetParam().message.empty()) {
        EXPECT_TRUE(hasMessage(*home, GetParam().message));
    }
    EXPECT_EQ(home->getChildByTag(HomeLayer::kTagCreateName) == nullptr, GetParam().named);
    EXPECT_EQ(g_szUSerFullName, GetParam().named ? "Người Thử" : "");
    EXPECT_EQ(labelText(*home, "lblName"), GetParam().named ? "Người Thử" : "");
}

// The portal's own message is shown for success and refusal alike, so responseStatus has to decide
// and not the presence of a message. A failed request shows a fixed text instead of the reply
// body, and a body that is not JSON ends the loading with no message at all.
INSTANTIATE_TEST_SUITE_P(
    HomeNameReplies, HomeNameReply,
    testing::Values(
        NameReplyCase{"Agreed",
                      CannedResponse::text(200, R"({"responseStatus":0,"Message":"Đặt tên thành công."})"),
                      "Đặt tên thành công.", true},
        NameReplyCase{"Refused", CannedResponse::text(200, R"({"responseStatus":-1,"Message":"Tên đã có."})"),
                      "Tên đã có.", false},
        NameReplyCase{"Failed", CannedResponse::text(500, "Lỗi."),
                      "Đặt tên không thành công. Bạn vui lòng thử lại.", false},
        NameReplyCase{"NotJson", CannedResponse::text(200, "<html>"), "", false}),
    [](const auto& info) { return info.param.name; });

// ---- Jackpots and balances -----------------------------------------------------------------------

struct JackpotCase {
    const char* name;
    std::string reply;
    std::vector<std::string> labels;  // lbJackpot1 to lbJackpot4 afterwards
};

class HomeJackpot : public HomeLobby, public testing::WithParamInterface<JackpotCase> {};

TEST_P(HomeJackpot, FillsTheLabelsInReplyOrder) {
    // Set before openHome, because the first jackpot request goes out while the lobby opens.
    answer(jackpotReply, CannedResponse::text(200, GetParam().reply));
    auto home = openHome();
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(labelText(*home, "lbJackpot" + std::to_string(k)), GetParam().labels[k - 1]) << k;
    EXPECT_EQ(messageCount(*home), 0);
}

// The reply is split at the bars. "|1000|25000|1234567" fills three labels, and the fourth keeps
// its "MIỄN PHÍ". In "x5000||abc|7000|" the leading x is dropped and gives 5.000, the empty piece
// takes no label, and abc uses up the second label without changing it, so 7.000 lands in the
// third. A fifth piece has no label and is ignored.
INSTANTIATE_TEST_SUITE_P(
    HomeJackpots, HomeJackpot,
    testing::Values(
        JackpotCase{"ThreePieces", "|1000|25000|1234567", {"1.000", "25.000", "1.234.567", "MIỄN PHÍ"}},
        // Empty pieces are skipped; a piece that is no number leaves its label.
        JackpotCase{"EmptyAndBadPieces", "x5000||abc|7000|", {"5.000", "0", "7.000", "MIỄN PHÍ"}},
        JackpotCase{"MorePiecesThanLabels", "|1|2|3|4|5", {"1", "2", "3", "4"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(HomeLobby, JackpotsArePolledTwoSecondsAfterEachReplyUntilOneFails) {
    auto home = openHome();
    ASSERT_EQ(requestsTo("/api/Jackpot/GetAll").size(), 1u);
    // 1.8 s is short of the two-second pause, so the count stays at one; the next 0.3 s bring it
    // to 2.1 s and the second request is out.
    frames(1.8);
    waitForReplies();
    EXPECT_EQ(requestsTo("/api/Jackpot/GetAll").size(), 1u);
    frames(0.3);
    waitForReplies();
    EXPECT_EQ(requestsTo("/api/Jackpot/GetAll").size(), 2u);

    answer(jackpotReply, CannedResponse::text(500, "Lỗi."));
    frames(2.1);
    waitForReplies();
    EXPECT_EQ(requestsTo("/api/Jackpot/GetAll").size(), 3u);
    EXPECT_TRUE(hasMessage(*home, kMessageNoServer));
    // Ten seconds would hold several polls. The count staying at three shows that a failed reply
    // ends the polling rather than delaying it.
    frames(10);
    waitForReplies();
    EXPECT_EQ(requestsTo("/api/Jackpot/GetAll").size(), 3u);
}

struct BalanceCase {
    const char* name;
    int type;
    int64_t balanceAfter;
};

class HomeBalance : public HomeLobby, public testing::WithParamInterface<BalanceCase> {};

// The event carries a new balance and a type. Type 1 replaces g_lTotalBit and the label; type 2
// leaves both at the 150000 that the login gave.
TEST_P(HomeBalance, OnlyTheBitBalanceChangesTheLabel) {
    auto home = openFullLobby();
    logIn(*home);
    ASSERT_EQ(g_lTotalBit, 150000);
    char data[80];
    // The balance is passed as long long to suit the shared format, and snprintf bounds the write
    // to the buffer.
    std::snprintf(data, sizeof data, events::kBalanceChangeFormat, 2500000LL, GetParam().type);
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kOnBalanceChange, data);
    EXPECT_EQ(g_lTotalBit, GetParam().balanceAfter);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(GetParam().balanceAfter));
}

INSTANTIATE_TEST_SUITE_P(HomeTypes, HomeBalance,
                         testing::Values(BalanceCase{"Bit", 1, 2500000}, BalanceCase{"Bac", 2, 150000}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HomeLobby, GiftCodeAndTopUpResultsReachTheBalanceOnce) {
    auto home = openFullLobby();
    logIn(*home);
    auto& dispatcher = engine::EventDispatcher::instance();
    tap(widget(*home, "btnGiftCode"));
    // The gift-code popup over the lobby, at the popups' depth.
    auto popup = childOf<PopupLayer>(*home);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getType(), PopupLayer::kTypeGiftCode);
    EXPECT_EQ(popup->getLocalZOrder(), 100);
    waitForReplies();
    // The amount is added to the balance: 150000 + 50000 = 200000. The second event finds no
    // listener, since the lobby takes one result per popup; otherwise the balance would be 250000.
    dispatcher.dispatchCustomEvent(events::kEventGiftCode, "50000");
    dispatcher.dispatchCustomEvent(events::kEventGiftCode, "50000");
    EXPECT_EQ(g_lTotalBit, 200000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "200.000");
    // Taken away without its close button, so that it raises nothing more.
    popup->removeFromParent();

    tap(widget(*home, "btnPayment"));
    auto form = childOf<NapLayer>(*home);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getLocalZOrder(), 100);
    g_lTotalBit = 260000;  // what the top-up form leaves
    // Closing the form raises the payment event, and the lobby answers by showing g_lTotalBit as
    // it then stands. The event carries no amount to add, unlike the gift code.
    tap(widget(*form, "btnClose"));
    EXPECT_EQ(childOf<NapLayer>(*home), nullptr);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "260.000");
    EXPECT_EQ(dispatcher.listenerCount(events::kEventPayment), 0u);
    // The value 1 is a marker: had the lobby still been listening, the label would now read "1"
    // instead of "260.000".
    g_lTotalBit = 1;
    dispatcher.dispatchCustomEvent(events::kEventPayment, "");
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "260.000") << "one form, one balance refresh";

    tap(widget(*home, "btnNews"));
    EXPECT_EQ(opened, std::vector<std::string>{server.url("/mobile/news")});
}

// ---- Facebook session and logout -----------------------------------------------------------------

TEST_F(HomeLobby, AFacebookLoginShowsTheAvatarKeepsTheTokenOutOfTheLogAndLogoutUndoesIt) {
    auto home = openFullLobby();
    tap(widget(*home, "btnFB"));
    EXPECT_EQ(bridgeNames().back(), "loginFacebook");
    // An answer with no values counts as a cancelled login: the loading ends and the portal is not
    // asked. The callback stays registered, so the proper answer that follows is still accepted.
    engine::Bridge::instance().call(bridge::kOnLoginFacebook, {});  // cancelled
    EXPECT_FALSE(isLoading(*home));
    EXPECT_TRUE(requestsTo("/api/Account/LoginFacebook").empty());

    answerFacebook();
    EXPECT_TRUE(isLoading(*home));
    // Two rounds of replies are needed, because the avatar is requested only after the login reply
    // has been taken.
    waitForReplies();
    waitForReplies();
    const auto logins = requestsTo("/api/Account/LoginFacebook");
    ASSERT_EQ(logins.size(), 1u);
    // The token arrives percent-encoded, and fbName is empty even though the host supplied a
    // display name.
    EXPECT_EQ(logins[0].target,
              "/api/Account/LoginFacebook?_accesstoken=fb%2Bsecret%2Ftoken&_fbId=100000000000001"
              "&fbName=&serviceId=1&platformId=1&productID=028708");
    EXPECT_THAT(logins[0].headerLines, Not(Contains(testing::StartsWith("Cookie:"))));
    // Looks for the token in both forms, since a logged request address would hold the encoded one
    // and a logged host message the raw one.
    for (const auto& line : logLines()) {
        EXPECT_EQ(line.find(kAccessToken), std::string::npos) << line;
        EXPECT_EQ(line.find("fb%2Bsecret"), std::string::npos) << line;
    }
    EXPECT_EQ(g_strCookie, " VSID=ck-77");
    EXPECT_EQ(g_szUSerFullName, "Bạn Facebook");
    EXPECT_EQ(requestsTo("/avatar.png").size(), 1u);

    auto& info = widget(*home, "pnlInfo");
    auto& defaultAvatar = widget(*home, "imgAvatar");
    EXPECT_TRUE(info.isVisible());
    EXPECT_FALSE(defaultAvatar.isVisible());
    // The downloaded picture is a child of pnlInfo under its own tag, placed where the default
    // avatar stands, which is hidden rather than removed. Logout can therefore take the sprite
    // away by its tag and show the default again.
    auto avatar = std::dynamic_pointer_cast<engine::Sprite>(info.getChildByTag(HomeLayer::kTagAvatar));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getPosition(), defaultAvatar.getPosition());
    EXPECT_FLOAT_EQ(avatar->getScaleX(), 1.1f);
    EXPECT_EQ(avatar->getLocalZOrder(), 1);
    EXPECT_EQ(messageCount(*home), 0);

    // Logging out with no mini-game connection closes nothing.
    ASSERT_EQ(g_miniGameWebSocket, nullptr);
    tap(widget(*home, "btnLogout"));
    EXPECT_EQ(info.getChildByTag(HomeLayer::kTagAvatar), nullptr);
    EXPECT_TRUE(defaultAvatar.isVisible());
    EXPECT_FALSE(info.isVisible());
    EXPECT_TRUE(widget(*home, "btnLogin").isVisible());
    EXPECT_TRUE(g_strCookie.empty());
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_FALSE(home->isFacebookSession());
    EXPECT_EQ(g_miniGameWebSocket, nullptr);
    // With nobody logged in the lobby no longer follows the balance, so a late change cannot fill
    // the label of an empty session.
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kOnBalanceChange), 0u);
}

// A Facebook login reply that names no account is a failed login: nobody is shown as logged in
// and nothing of the reply (cookie, names, avatar) is kept.
class HomeFacebookWithoutAccount : public HomeLobby, public testing::WithParamInterface<const char*> {};

TEST_P(HomeFacebookWithoutAccount, LogsNobodyIn) {
    auto reply = CannedResponse::text(200, GetParam());
    // The cookie comes with a reply that is otherwise useless, so the test notices if it is stored
    // before the account id has been checked.
    reply.headers.push_back({"Set-Cookie", "VSID=ck-fb; path=/"});
    answer(facebookReply, reply);
    auto home = openFullLobby();
    tap(widget(*home, "btnFB"));
    answerFacebook();
    waitForReplies();
    // The second wait gives an avatar request time to go out, so its absence below means
    // something.
    waitForReplies();
    EXPECT_THAT(messageTexts(*home), Contains(std::string(hometest::kMessageNoServer)));
    EXPECT_FALSE(isLoading(*home));
    EXPECT_EQ(g_nMyAccountId, 0);
    EXPECT_TRUE(g_strCookie.empty());
    EXPECT_TRUE(g_szUserName.empty());
    EXPECT_FALSE(widget(*home, "pnlInfo").isVisible());
    EXPECT_TRUE(widget(*home, "btnLogin").isVisible());
    EXPECT_TRUE(requestsTo("/avatar.png").empty());
}

// An account id has to be a positive number inside an object. The cases are a missing id, zero,
// the right digits as a string, a negative number, and an array in place of the object.
INSTANTIATE_TEST_SUITE_P(Replies, HomeFacebookWithoutAccount,
                         testing::Values("{}", R"({"AccountID":0,"UserName":"fb"})", R"({"AccountID":"77"})",
                                         R"({"AccountID":-3,"UserName":"fb"})", "[77]"));

TEST_F(HomeLobby, AStorePurchaseRefreshesTheBalanceOnce) {
    auto home = openHome();
    logIn(*home);
    // The new total is set after the login, so 990000 can have come only from the account request
    // that the purchase triggers.
    answer(accountReply,
           CannedResponse::text(200, R"({"AccountID":77,"UserName":"tester","TotalBit":990000})"));
    ASSERT_TRUE(engine::Bridge::instance().call(bridge::kOnIAPPayment, {}));
    waitForReplies();
    EXPECT_EQ(g_lTotalBit, 990000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), "990.000");
    const auto asked = requestsTo("/api/Account/GetAccountInfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_THAT(asked[0].headerLines, Contains("Cookie:  VSID=ck-77"));
    // The purchase callback has been used up, so a repeated report from the host would not ask for
    // the account again.
    EXPECT_FALSE(engine::Bridge::instance().hasCallback(bridge::kOnIAPPayment));
}

}  // namespace
