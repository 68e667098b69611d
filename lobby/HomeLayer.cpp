/*
 * Runs the lobby as a chain of requests and answers. A touch handler subscribes to an event and
 * opens a form over the screen; the form's answer comes back through the event dispatcher as text,
 * and the handler here ends the subscription and goes on, after a login with the menu or room that
 * was waiting for it. HTTP replies arrive at this screen too and pass through receive, which takes
 * the loading layer away first. Name, balance, account id and the disconnected mark are globals
 * shared with other screens, so they have to be updated before the methods that draw them are
 * called.
 */
#include "lobby/HomeLayer.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "account/AccountSummary.h"
#include "account/DangKyLayer.h"
#include "account/ForgotLayer.h"
#include "account/LoginLayer.h"
#include "app/BridgeNames.h"
#include "app/DottedNumber.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "engine/action/CallFunc.h"
#include "engine/action/Delay.h"
#include "engine/action/FadeTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/Bridge.h"
#include "engine/host/UrlOpener.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"
#include "lobby/Decimal.h"
#include "lobby/MenuLayer.h"
#include "lobby/NotifyLayer.h"
#include "lobby/PopupLayer.h"
#include "lobby/StartGameLayer.h"
#include "minigames/MiniGames.h"
#include "net/CWebSocketConnection.h"
#include "net/Encoding.h"
#include "net/HubMessage.h"
#include "net/JsonReader.h"
#include "net/PortalReply.h"
#include "net/SignalRClient.h"
#include "slot/RodEvedLayer.h"
#include "topup/NapLayer.h"
#include "ui/DialogLayer.h"

namespace {

using engine::ui::TouchPhase;
using engine::ui::Widget;

constexpr const char* kRequestCreateName = "createName";
constexpr const char* kRequestAccountInfo = "GetAccountInfo";
// Among the children of this screen the notice (1) lies under the start page (3), the forms (30)
// cover both, and the popups (100) cover the forms.
constexpr int kZOrderForm = 30;
constexpr int kZOrderPopup = 100;
constexpr int kZOrderStartPage = 3;
constexpr int kZOrderNotice = 1;
constexpr int kZOrderCreateName = 1;
constexpr double kBlinkSeconds = 0.5;
constexpr const char* kNameBackground = "dangnhap/edtName.png";

constexpr const char* kMessageNoServer = "Không thể kết nối đến máy chủ. Xin vui lòng thử lại!";
constexpr const char* kMessageNoName = "Bạn chưa nhập tên nhân vật!";
constexpr const char* kMessageNameFailed = "Đặt tên không thành công. Bạn vui lòng thử lại.";
constexpr const char* kMessageHubLost = "Mất kết nối, kiểm tra internet của bạn và quay lại sau.";
constexpr const char* kNamePlaceholder = "Nhập tên nhân vật";

// One factory for all home screens, built on first use. It stays an empty function until
// setSlotSceneFactory fills it, and pushSlotScene reads it anew at each push.
HomeLayer::SlotSceneFactory& slotSceneFactory() {
    static HomeLayer::SlotSceneFactory factory;
    return factory;
}

// A widget the layout does not have leaves a null pointer in its member; this and show skip it, so
// the callers need no check of their own.
void setText(const std::shared_ptr<engine::ui::Text>& label, const std::string& text) {
    if (label) label->setString(text);
}

void show(const std::shared_ptr<Widget>& widget, bool visible) {
    if (widget) widget->setVisible(visible);
}

// One cycle takes 1 s: 0.5 s out and 0.5 s in. build starts it on buttons that are still hidden,
// so showFullLobby only has to make them visible.
void blinkForever(const std::shared_ptr<Widget>& widget) {
    if (!widget) return;
    widget->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeOut::create(kBlinkSeconds), engine::FadeIn::create(kBlinkSeconds)})));
}

}  // namespace

// ---- 1. Creation and entry -----------------------------------------------------------------------

std::shared_ptr<HomeLayer> HomeLayer::create() {
    auto layer = std::make_shared<HomeLayer>();
    // Not done in a constructor: build passes weak_from_this() to the bridge, and that is empty
    // until a shared_ptr owns the object.
    layer->build();
    return layer;
}

std::shared_ptr<engine::Scene> HomeLayer::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

void HomeLayer::setSlotSceneFactory(SlotSceneFactory factory) {
    slotSceneFactory() = std::move(factory);
}

void HomeLayer::build() {
    m_facebook.registerSelector();
    m_pnlRoot = loadScreenPanel(*this, kLayout, kPanel);
    if (m_pnlRoot) bindWidgets(*m_pnlRoot);
    // Hidden until the configuration asks for the full lobby through showFullLobby.
    show(m_btnNews, false);
    show(m_btnGiftCode, false);

    settleSoundSwitch();
    playSound(0);

    // The account name stands here only at first; showAccountInfo replaces it with the full name.
    setText(m_lblName, g_szUserName);
    setText(m_lblTotalStar, formatDotted(g_lTotalBit));

    blinkForever(m_btnNews);
    blinkForever(m_btnGiftCode);

    auto& bridge = engine::Bridge::instance();
    // The group is emptied first, so that a callback registered by an earlier home screen does not
    // stay beside this one.
    bridge.removeGroup(bridge::kGroupIAPSelector);
    // Called only while this screen lives, which it keeps alive meanwhile: `this` is safe.
    bridge.addCallback(
        bridge::kGroupIAPSelector, bridge::kOnIAPPayment,
        [this](const engine::BridgeValues& values) { onIAPPayment(values); }, weak_from_this());

    // Last, because the configuration calls back into this screen: showFullLobby needs the buttons
    // bound above.
    m_config.start();
}

void HomeLayer::bindWidgets(Widget& panel) {
    m_lblName = panel.getChildByNameRecursive<engine::ui::Text>("lblName");
    m_lblTotalStar = panel.getChildByNameRecursive<engine::ui::Text>("lblTotalStar");
    bindClick(panel, "btnMenu", *this, &HomeLayer::touchMenu);
    // Bound to the raw touch, unlike the clicks around it, so touchLogout gets every phase, picks
    // out Ended and plays its sound itself.
    bindTouch(panel, "btnLogout", *this, &HomeLayer::touchLogout);
    m_btnNews = bindClick(panel, "btnNews", *this, &HomeLayer::touchNews);
    m_btnGiftCode = bindClick(panel, "btnGiftCode", *this, &HomeLayer::touchGiftCode);
    m_btnPayment = bindClick(panel, "btnPayment", *this, &HomeLayer::touchPayment);
    m_btnFB = bindClick(panel, "btnFB", *this, &HomeLayer::touchLoginFB);
    m_btnLogin = bindClick(panel, "btnLogin", *this, &HomeLayer::touchLogin);
    m_btnRegister = bindClick(panel, "btnRegister", *this, &HomeLayer::touchRegister);
    m_pnlInfo = panel.getChildByNameRecursive("pnlInfo");
    m_facebook.bindAvatar(m_pnlInfo, panel.getChildByNameRecursive("imgAvatar"));
    // The tag carries the room number to the shared handler: "btn3" gets tag 3, which
    // touchSelectRoom stores in g_nTypeRoom. A room whose button is absent from the layout is
    // skipped.
    for (int room = 1; room <= kRoomCount; ++room) {
        const std::string name = "btn" + std::to_string(room);
        if (auto button = bindClick(panel, name.c_str(), *this, &HomeLayer::touchSelectRoom))
            button->setTag(room);
    }
}

void HomeLayer::onEnter() {
    engine::Node::onEnter();
    // Kept apart from onEnter so that eventActive can repeat these steps on a screen that is
    // already running, without entering the node a second time.
    enterScreen();
}

void HomeLayer::enterScreen() {
    // Needed on each entry, because pushSlotScene and eventActive remove the Facebook callbacks.
    m_facebook.registerSelector();

    // A guest coming back from the try room has no session to end and no account balance to
    // redraw.
    if (g_nTypeRoom == 1 && g_nMyAccountId == 0) return;
    if (g_bDisconnected) {
        // Ended before the lobby is redrawn, since showAccountInfo takes the name and the balance
        // from the session globals.
        endSession(SessionEnd::HubLost);
        // The lobby shows the emptied session until the login form has logged in again.
        showAccountInfo(false);
        if (m_facebook.isSession()) {
            // The login form clears the mark when it logs in again; a Facebook login is asked of the
            // host instead, and a mark left set would hide every later lost hub.
            g_bDisconnected = false;
            m_facebook.loginFacebook();
        } else {
            openLogin();
        }
        return;
    }
    // Draws the balance the globals hold now, which may have changed while another screen was on
    // top; no request is sent.
    if (g_nMyAccountId != 0) refreshBalance();
}

// ---- 2. Remote configuration ---------------------------------------------------------------------

void HomeLayer::loadInfoGame() {
    m_config.loadInfoGame();
}

void HomeLayer::onOkUpdate() {
    m_config.onOkUpdate();
}

void HomeLayer::showFullLobby() {
    show(m_btnGiftCode, true);
    show(m_btnNews, true);
    show(m_btnPayment, true);
    showTopupStartGame();
    addChild(NotifyLayer::create(1), kZOrderNotice, kNotifyLayerName);
}

// ---- 3. Touch handlers ---------------------------------------------------------------------------

void HomeLayer::touchLogin() {
    openLogin();
}

void HomeLayer::openLogin() {
    // Subscribed before the form exists, so that no answer of the form can come too early to be
    // heard.
    subscribe(events::kEventLogin, &HomeLayer::onCallBackLogin);
    addChild(LoginLayer::create(), kZOrderForm);
}

void HomeLayer::touchRegister() {
    // The registration form answers with the same codes as the login form, so one handler serves
    // both.
    subscribe(events::kEventRegister, &HomeLayer::onCallBackLogin);
    addChild(DangKyLayer::create(), kZOrderForm);
}

void HomeLayer::touchLoginFB() {
    m_facebook.loginFacebook();
}

void HomeLayer::touchMenu() {
    openMenu();
}

void HomeLayer::openMenu() {
    if (g_nMyAccountId != 0) {
        addChild(MenuLayer::create(*this), MenuLayer::kZOrder);
        return;
    }
    // Remembered for afterLogin, which calls openMenu again; the account id is set by then and the
    // menu opens instead of the form.
    m_bPendingMenu = true;
    openLogin();
}

void HomeLayer::touchLogout(Widget*, TouchPhase phase) {
    if (phase != TouchPhase::Ended) return;
    // A menu or room still waiting for a login is dropped first, so that the next login does not
    // open it.
    afterCancel();
    playSound(1);
    m_facebook.logOut();
    endSession(SessionEnd::LogOut);
    // Comes after endSession because it draws the session globals; it also takes down the
    // mini-game launcher and its socket.
    showAccountInfo(false);
}

void HomeLayer::touchNews() {
    engine::UrlOpener::open(config::text({"news"}));
}

void HomeLayer::touchGiftCode() {
    addChild(PopupLayer::create(PopupLayer::kTypeGiftCode), kZOrderPopup);
    subscribe(events::kEventGiftCode, &HomeLayer::onCallBackGC);
}

void HomeLayer::touchPayment() {
    // Versions above the reduced ones get the top-up panel, which reports by event. The others buy
    // through the host's store, whose end reaches onIAPPayment by the bridge callback set in
    // build.
    if (m_config.getVersion() > RemoteConfig::kLastReducedVersion) {
        subscribe(events::kEventPayment, &HomeLayer::onPayment);
        addChild(NapLayer::create(), kZOrderPopup);
        return;
    }
    sendPaymentIAP(g_nMyAccountId, g_szUserName);
}

void HomeLayer::touchSelectRoom(Widget* sender) {
    g_nTypeRoom = sender->getTag();
    if (g_nTypeRoom == 1) {
        // The try room needs neither login nor hub. Without its listener, a hub that opens after
        // this tap cannot push a second slot screen.
        removeOwnListeners(*this, events::kGameNotify);
        pushSlotScene();
        return;
    }
    if (g_nMyAccountId == 0) {
        // The room number itself waits in g_nTypeRoom; the flag only tells afterLogin to connect
        // for it.
        m_bPendingRoom = true;
        openLogin();
        return;
    }
    webSocketGameConnect();
}

void HomeLayer::touchCreateName() {
    const auto box = m_edtName.lock();
    const std::string name = box ? box->getText() : "";
    // Bytes are counted, not letters: "Đào" has 3 letters but 2 + 2 + 1 = 5 bytes and passes,
    // while "Dao" has 3 bytes and is refused. A missing box gives an empty name, refused as well.
    if (name.size() < kShortestName || name.size() > kLongestName) {
        showMessage(*this, kMessageNoName);
        return;
    }
    // Each value is encoded by itself, so that a "&", a space or an accented letter in the name
    // cannot break up the query.
    const std::string address =
        g_szPortal + config::text({"updateFullName"}) + "?accountName=" + percentEncode(g_szUserName) +
        "&accountId=" + percentEncode(std::to_string(g_nMyAccountId)) + "&fullName=" + percentEncode(name);
    Http::httpGet(Http::completionFor(*this, &HomeLayer::onCreateNameReply), address, kRequestCreateName,
                  Http::Cookie::Sent);
    addLoading(*this);
}

void HomeLayer::showTopupStartGame() {
    // The start page reports its choice by the login event, with the same codes as the login form.
    subscribe(events::kEventLogin, &HomeLayer::onCallBackLogin);
    addChild(StartGameLayer::create(), kZOrderStartPage);
}

// ---- 4. Results of the forms, events and host callbacks --------------------------------------------

void HomeLayer::onCallBackLogin(const engine::CustomEvent& event) {
    // Both subscriptions go, whichever form answered, and before the switch: a branch can open the
    // login form again, and its new subscription must survive.
    removeOwnListeners(*this, events::kEventLogin);
    removeOwnListeners(*this, events::kEventRegister);
    // Text that is not a number counts as 0 and falls to the default, so nothing follows it.
    switch (decimal<int>(event.data()).value_or(0)) {
        case 1:
            afterLogin();
            break;
        case 2:
            afterCancel();
            break;
        case 3:
            m_facebook.loginFacebook();
            break;
        case 4:
            addChild(ForgotLayer::create(), kZOrderPopup);
            break;
        default:
            break;
    }
}

void HomeLayer::onCallBackGC(const engine::CustomEvent& event) {
    removeOwnListeners(*this, events::kEventGiftCode);
    // The event carries the amount won, which is added to the balance: 1000 and "500" give 1500.
    // Text that is not a number adds 0.
    g_lTotalBit += decimal<int64_t>(event.data()).value_or(0);
    refreshBalance();
}

void HomeLayer::onPayment(const engine::CustomEvent&) {
    removeOwnListeners(*this, events::kEventPayment);
    // The event's data is not read; the label is redrawn from g_lTotalBit.
    refreshBalance();
}

void HomeLayer::onChangeBalance(const engine::CustomEvent& event) {
    if (takeBalanceChange(event.data())) refreshBalance();
}

void HomeLayer::onIAPPayment(const engine::BridgeValues&) {
    engine::Bridge::instance().removeGroup(bridge::kGroupIAPSelector);
    // The new balance is asked of the portal, not taken from the host's values, and arrives in
    // onAccountInfoReply.
    Http::httpGet(Http::completionFor(*this, &HomeLayer::onAccountInfoReply),
                  g_szPortal + config::text({"accInfo"}), kRequestAccountInfo, Http::Cookie::Sent);
    addLoading(*this);
}

// ---- 5. Game hub ---------------------------------------------------------------------------------

void HomeLayer::webSocketGameConnect() {
    // A hub connection that is already held is used again, so choosing another room does not
    // connect a second time.
    if (g_webSocketGame) {
        removeOwnListeners(*this, events::kGameNotify);
        pushSlotScene();
        return;
    }
    // The listener has to be in place before connect, or the event that reports the open hub could
    // be missed. The loading layer stays until the first hub event.
    subscribe(events::kGameNotify, &HomeLayer::onSocket);
    addLoading(*this);
    g_webSocketGame = std::make_shared<SignalRClient>(config::text({"signalr", "url"}),
                                                      config::text({"signalr", "hub"}), events::kGameNotify);
    g_webSocketGame->connect(g_strCookie);
}

void HomeLayer::onSocket(const engine::CustomEvent& event) {
    removeLoading(*this);
    const HubMessage::From received(event);
    // In a SignalR frame the outer "M" is the list of calls; within each call, "M" is the method
    // name and "A" its arguments. A call without a text name ends the reading of the whole frame.
    for (const JsonReader message : received->root().member("M").elements()) {
        const JsonReader method = message.member("M");
        if (!method.isText()) return;
        const std::string name = method.text();
        if (name == hub::kOpened) {
            // The layer removed at the top comes back to cover the one-second delay; showMainGame
            // takes it away before the slot screen is pushed.
            addLoading(*this);
            removeOwnListeners(*this, events::kGameNotify);
            runAction(engine::Sequence::create({engine::Delay::create(kSlotDelaySeconds),
                                                engine::CallFunc::create([this] { showMainGame(); })}));
        } else if (name == hub::kMessage) {
            showHubDialog(message.member("A").element(0).text());
        } else if (name == hub::kClosed || name == hub::kError) {
            // The loss is already known and is dealt with when the lobby is entered; a second
            // dialog would only repeat it.
            if (g_bDisconnected) return;
            closeGameHub();
            removeOwnListeners(*this, events::kGameNotify);
            showHubDialog(kMessageHubLost);
        }
    }
}

// Closing the dialog runs eventActive, which marks the session lost and leads back to the lobby.
// The parent is checked besides the weak pointer, because a dialog already taken off the screen
// may still be held elsewhere.
void HomeLayer::showHubDialog(const std::string& message) {
    // The first reason the hub session ended stays the one dialog: the close that follows the
    // server's "message" (another device took the account) must not cover the server's words.
    if (const auto shown = m_hubDialog.lock(); shown && shown->getParent() == this) return;
    auto dialog =
        DialogLayer::createDialogConfirm<HomeLayer>(this, nullptr, &HomeLayer::eventActive, message, "");
    m_hubDialog = dialog;
    addChild(dialog, kZOrderDialog, kTagDialog);
}

void HomeLayer::showMainGame() {
    removeLoading(*this);
    pushSlotScene();
}

void HomeLayer::pushSlotScene() {
    // Every way into the slot screen, also the one with the hub already open: the Facebook result
    // belongs to the lobby, which registers it again when it is shown again.
    engine::Bridge::instance().removeGroup(bridge::kGroupShowBalanceSelectors);
    const auto& factory = slotSceneFactory();
    // A factory that returns null pushes nothing, and the lobby stays on top.
    if (auto scene = factory ? factory() : RodEvedLayer::createScene())
        engine::Director::instance().pushScene(std::move(scene));
}

void HomeLayer::eventActive() {
    removeChildByTag(kTagDialog);
    engine::Bridge::instance().removeGroup(bridge::kGroupShowBalanceSelectors);
    // Set before the pop, because enterScreen reads the mark when the lobby comes back and ends
    // the session by it.
    g_bDisconnected = true;
    removeOwnListeners(*this, events::kGameNotify);
    auto& director = engine::Director::instance();
    // Already the running root (the hub was lost while connecting from the lobby): there is no
    // return to wait for, so what a return does happens now; otherwise the session would stay
    // logged in on a dead hub, and the next lost connection would be ignored as already known.
    const bool atRoot = director.sceneCount() == 1 && isRunning();
    // The scene count had to be read before this, since the pop leaves one scene in either case.
    // When other scenes were on top, onEnter does the work of enterScreen as the lobby returns.
    director.popToRootScene();
    if (atRoot) enterScreen();
}

// ---- 6. Lobby state ------------------------------------------------------------------------------

void HomeLayer::showAccountInfo(bool loggedIn) {
    // The info panel and the three ways to log in exclude each other.
    show(m_pnlInfo, loggedIn);
    show(m_btnFB, !loggedIn);
    show(m_btnRegister, !loggedIn);
    show(m_btnLogin, !loggedIn);
    setText(m_lblName, g_szUSerFullName);
    refreshBalance();
    // Without the new version there are no mini-games here, so there is neither a launcher to add
    // nor one to take down.
    if (!g_bNewVersion) return;
    if (loggedIn) {
        // Looked up by tag, because a login can be reported while the lobby already shows one; a
        // second launcher would lie over the first.
        if (!getChildByTag(kTagMiniGameLauncher)) {
            auto launcher = MiniGames::create();
            launcher->setCatPosition(kMiniGameLauncherAt);
            addChild(launcher, MiniGames::kZOrder, kTagMiniGameLauncher);
        }
        subscribe(events::kOnBalanceChange, &HomeLayer::onChangeBalance);
        return;
    }
    removeChildByTag(kTagMiniGameLauncher);
    removeOwnListeners(*this, events::kOnBalanceChange);
    // Closed before the pointer is dropped: letting go of it ends the connection only if nobody
    // else holds the socket.
    if (g_miniGameWebSocket) g_miniGameWebSocket->close();
    g_miniGameWebSocket.reset();
}

void HomeLayer::afterLogin() {
    showAccountInfo(true);
    // An account without a full name is asked for one first, and the waiting menu or room is not
    // opened on this path.
    if (g_szUSerFullName.empty()) {
        openCreateName();
        return;
    }
    // The menu goes first when both were asked for.
    if (m_bPendingMenu) {
        openMenu();
    } else if (m_bPendingRoom) {
        // The room's click, owed since the tap that asked for the login; the room is still in
        // g_nTypeRoom.
        playSound(1);
        webSocketGameConnect();
    }
}

void HomeLayer::afterCancel() {
    // Called when a form is closed without a login and on logout: the wish belonged to that
    // attempt, and a later plain login should just show the lobby.
    m_bPendingRoom = false;
    m_bPendingMenu = false;
}

void HomeLayer::openCreateName() {
    // The tag lets onCreateNameReply find the panel and remove it once the name is accepted.
    auto panel =
        loadScreenPanel(*this, kCreateNameLayout, kCreateNamePanel, kZOrderCreateName, kTagCreateName);
    if (!panel) return;
    bindClick(*panel, "btnAccept", *this, &HomeLayer::touchCreateName);
    auto image = panel->getChildByNameRecursive("imgName");
    if (!image) {
        engine::log("HomeLayer: %s has no imgName", kCreateNameLayout);
        return;
    }
    // The picture only marks the place in the layout; the edit box made from it is shown instead.
    image->setVisible(false);
    m_edtName =
        createFormEditBox(*image, kNameBackground, kNamePlaceholder, false, 0, engine::Color3B::white());
}

void HomeLayer::outGame() {
    showMessage(*this, kMessageNoServer);
    removeLoading(*this);
}

void HomeLayer::updateJackpot(double dt) {
    m_jackpots.updateJackpot(dt);
}

void HomeLayer::getAccountInfo(const std::string& text) {
    if (readAccountSummary(text)) afterLogin();
}

void HomeLayer::refreshBalance() {
    // Only draws; a caller changes g_lTotalBit first.
    setText(m_lblTotalStar, formatDotted(g_lTotalBit));
}

void HomeLayer::subscribe(const char* eventName, void (HomeLayer::*handler)(const engine::CustomEvent&)) {
    // Never called once this screen is gone, and it is kept alive while the handler runs.
    engine::EventDispatcher::instance().addCustomEventListener(
        eventName, [this, handler](const engine::CustomEvent& event) { (this->*handler)(event); },
        weak_from_this());
}

// ---- 7. Replies ----------------------------------------------------------------------------------

std::optional<HomeLayer::Reply> HomeLayer::receive(const std::shared_ptr<engine::HttpResponse>& response,
                                                   Body body) {
    // Before any check, so that a failed or absent reply cannot leave the loading layer over the
    // screen.
    removeLoading(*this);
    if (!response) {
        outGame();
        return std::nullopt;
    }
    // The picture's bytes are not text for the log.
    std::string text = body == Body::Bytes ? response->body() : Http::getJson(response);
    // Worked out before the text is moved into the Reply; afterwards empty() would no longer tell
    // about the answer. A failed answer is still returned, so that the caller can choose its own
    // message.
    const bool success = response->succeeded() && !text.empty();
    return Reply{std::move(text), success};
}

std::optional<std::string> HomeLayer::receiveOrLeave(const std::shared_ptr<engine::HttpResponse>& response,
                                                     Body body) {
    auto reply = receive(response, body);
    // receive has already shown the general message for an absent response; showing it here too
    // would double it.
    if (!reply) return std::nullopt;
    if (!reply->success) {
        // The jackpot timer is already off.
        outGame();
        return std::nullopt;
    }
    // The text is a member of the optional, not a local variable, so without the move it would be
    // copied.
    return std::move(reply->text);
}

void HomeLayer::onConfigReply(std::shared_ptr<engine::HttpResponse> response) {
    m_config.onConfigReply(std::move(response));
}

void HomeLayer::onCreateNameReply(std::shared_ptr<engine::HttpResponse> response) {
    const auto reply = receive(response);
    if (!reply) return;
    const auto& [text, success] = *reply;
    // A failed naming does not leave the game: the panel stays open for another try.
    if (!success) {
        showMessage(*this, kMessageNameFailed);
        return;
    }
    const PortalReply portal = PortalReply::read(text);
    if (portal.kind == PortalReply::Kind::NotJson) return;
    // Shown for a refusal as well as for success; only success closes the panel.
    showMessage(*this, portal.message);
    if (portal.done()) {
        // Read before the panel is removed: the panel owns the box, and the weak pointer would be
        // empty afterwards.
        const auto box = m_edtName.lock();
        g_szUSerFullName = box ? box->getText() : "";
        setText(m_lblName, g_szUSerFullName);
        removeChildByTag(kTagCreateName);
    }
}

void HomeLayer::onJackpotReply(std::shared_ptr<engine::HttpResponse> response) {
    m_jackpots.onJackpotReply(std::move(response));
}

void HomeLayer::onLoginReply(std::shared_ptr<engine::HttpResponse> response) {
    m_facebook.onLoginReply(std::move(response));
}

void HomeLayer::onAvatarReply(std::shared_ptr<engine::HttpResponse> response) {
    m_facebook.onAvatarReply(std::move(response));
}

void HomeLayer::onAccountInfoReply(std::shared_ptr<engine::HttpResponse> response) {
    const auto text = receiveOrLeave(response);
    // Takes only the balance and does not go through afterLogin, so a purchase does not repeat the
    // steps of a login.
    if (text && takeAccountBalance(*text)) refreshBalance();
}
