// The home screen: the lobby and the root of the scene stack. It fetches the remote configuration
// and applies it (RemoteConfig), shows the player's name and balance and the jackpots
// (JackpotBoard), opens the account forms and the lobby's panels over itself, logs in by Facebook
// (FacebookLogin), and when a paid room is chosen it opens the game hub and, a second after the hub
// is open, pushes the slot screen. A lost hub session sends the player back to the login form on
// the next entry.
//
// Contents
//   1. Creation and entry
//   2. Remote configuration: what RemoteConfig asks of the screen
//   3. Touch handlers
//   4. Results of the forms, events and host callbacks
//   5. Game hub
//   6. Lobby state
//   7. Replies
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/event/CustomEvent.h"
#include "engine/host/BridgeValue.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "lobby/FacebookLogin.h"
#include "lobby/JackpotBoard.h"
#include "lobby/RemoteConfig.h"
#include "net/Http.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Scene;
}  // namespace engine

namespace engine::ui {
class EditBox;
class Text;
}  // namespace engine::ui

class HomeLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "HomeLayer.csb";
    static constexpr const char* kPanel = "HomeLayout";
    static constexpr const char* kCreateNameLayout = "LayerDatTen.csb";
    static constexpr const char* kCreateNamePanel = "Panel_2";
    static constexpr const char* kNotifyLayerName = "NotifyLayer";
    static constexpr int kRoomCount = 4;
    static constexpr int kTagCreateName = 333;
    static constexpr int kTagAvatar = FacebookLogin::kTagAvatar;
    static constexpr int kTagMiniGameLauncher = 9996;
    static constexpr engine::Vec2 kMiniGameLauncherAt{1150, 550};  // where its button starts
    static constexpr double kSlotDelaySeconds = 1;
    // Create-name bounds, in bytes of the UTF-8 text.
    static constexpr size_t kShortestName = 4;
    static constexpr size_t kLongestName = 18;

    using SlotSceneFactory = std::function<std::shared_ptr<engine::Scene>()>;

    // ---- 1. Creation and entry -------------------------------------------------------------------
    // The built screen: it has read the channel file and sent the configuration fetch.
    static std::shared_ptr<HomeLayer> create();
    // A scene holding a new home screen; the program runs it as its first scene.
    static std::shared_ptr<engine::Scene> createScene();
    // How the slot screen is made (tests); an empty factory, the default, makes RodEvedLayer's.
    static void setSlotSceneFactory(SlotSceneFactory factory);

    // ---- 2. Remote configuration -----------------------------------------------------------------
    // The actions of the retry dialog and of the update prompt, RemoteConfig's.
    void loadInfoGame();
    void onOkUpdate();
    // What the full lobby adds: the gift-code, news and top-up buttons, the first-start page and
    // the notice banner.
    void showFullLobby();

    // ---- 3. Touch handlers -----------------------------------------------------------------------
    void touchLogin();
    void touchRegister();
    void touchLoginFB();
    void touchMenu();
    void touchLogout(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    void touchNews();
    void touchGiftCode();
    void touchPayment();
    // The room of the button's tag: 1 the try room, 2 to 4 the paid rooms (login first). Without a
    // button: the click, then the hub for the room chosen before.
    void touchSelectRoom(engine::ui::Widget* sender);
    void touchCreateName();
    // Opens the first-start page, subscribed to its "EventLogin".
    void showTopupStartGame();

    // ---- 4. Results of the forms, events and host callbacks ----------------------------------------
    // "EventLogin" and "EventRegister": "1" in, "2" closed, "3" Facebook wanted, "4" recovery wanted.
    void onCallBackLogin(const engine::CustomEvent& event);
    void onCallBackGC(const engine::CustomEvent& event);
    void onPayment(const engine::CustomEvent& event);
    // "OnBalanceChange": only "Type" 1 (Bit) changes the balance.
    void onChangeBalance(const engine::CustomEvent& event);
    // The host's end of a store purchase; its values are not read.
    void onIAPPayment(const engine::BridgeValues& value);

    // ---- 5. Game hub -----------------------------------------------------------------------------
    // "GameNotify" while the hub is being opened.
    void onSocket(const engine::CustomEvent& event);
    // Opens the game hub, or goes straight to the slot screen when one is open.
    void webSocketGameConnect();
    void showMainGame();
    // Close action of the hub dialogs: the session is marked disconnected.
    void eventActive();

    // ---- 6. Lobby state --------------------------------------------------------------------------
    void showAccountInfo(bool loggedIn);
    void afterLogin();
    void afterCancel();
    // The general message "Không thể kết nối đến máy chủ. Xin vui lòng thử lại!".
    void outGame();
    // Jackpot timer tick, JackpotBoard's; the applied configuration starts the polling with it.
    void updateJackpot(double dt);
    // Reads an account reply into the session state, then afterLogin; nothing when it does not parse.
    void getAccountInfo(const std::string& text);

    // ---- 7. Replies ------------------------------------------------------------------------------
    // Each request has its own handler; the request's tag names it in the log. The screen receives
    // the replies of its pieces' requests too, so that one for a removed screen is dropped, and
    // hands each to the piece that asked.
    void onConfigReply(std::shared_ptr<engine::HttpResponse> response);
    void onCreateNameReply(std::shared_ptr<engine::HttpResponse> response);
    // The replies below leave the game when they fail.
    void onJackpotReply(std::shared_ptr<engine::HttpResponse> response);
    void onLoginReply(std::shared_ptr<engine::HttpResponse> response);  // Facebook's
    void onAvatarReply(std::shared_ptr<engine::HttpResponse> response);
    void onAccountInfoReply(std::shared_ptr<engine::HttpResponse> response);
    struct Reply {
        std::string text;
        bool success;  // answered with success, and not empty
    };
    enum class Body { Text, Bytes };
    // What every reply does first: the loading layer goes, and an absent response leaves the game
    // (nullopt). Bytes: the body is a picture, not text for the log.
    std::optional<Reply> receive(const std::shared_ptr<engine::HttpResponse>& response,
                                 Body body = Body::Text);
    // As receive, and a failed reply leaves the game too.
    std::optional<std::string> receiveOrLeave(const std::shared_ptr<engine::HttpResponse>& response,
                                              Body body = Body::Text);

    // For tests and the slot screen: what the screen decided.
    int getVersion() const { return m_config.getVersion(); }
    bool isFacebookSession() const { return m_facebook.isSession(); }
    bool isPendingRoom() const { return m_bPendingRoom; }
    bool isPendingMenu() const { return m_bPendingMenu; }
    // The host of the next configuration request.
    const std::string& getConfigHost() const { return m_config.getConfigHost(); }
    // The create-name box, while the create-name panel exists.
    std::shared_ptr<engine::ui::EditBox> getNameBox() const { return m_edtName.lock(); }
    // "HomeLayout"; null when the layout did not load.
    const std::shared_ptr<engine::ui::Widget>& getRootPanel() const { return m_pnlRoot; }

protected:
    void onEnter() override;
    // What entering the screen does, at its first display and on every return to it.
    void enterScreen();

private:
    void build();
    void bindWidgets(engine::ui::Widget& panel);
    // What the touch handlers do, without their click.
    void openLogin();
    void openMenu();
    void openCreateName();
    void pushSlotScene();
    void refreshBalance();
    void subscribe(const char* eventName, void (HomeLayer::*handler)(const engine::CustomEvent&));
    void showHubDialog(const std::string& message);

    RemoteConfig m_config{*this};
    JackpotBoard m_jackpots{*this};
    FacebookLogin m_facebook{*this};

    std::shared_ptr<engine::ui::Text> m_lblName;
    std::shared_ptr<engine::ui::Text> m_lblTotalStar;
    std::shared_ptr<engine::ui::Widget> m_btnNews;
    std::shared_ptr<engine::ui::Widget> m_btnGiftCode;
    std::shared_ptr<engine::ui::Widget> m_btnPayment;
    std::shared_ptr<engine::ui::Widget> m_btnFB;
    std::shared_ptr<engine::ui::Widget> m_btnLogin;
    std::shared_ptr<engine::ui::Widget> m_btnRegister;
    std::shared_ptr<engine::ui::Widget> m_pnlInfo;
    std::shared_ptr<engine::ui::Widget> m_pnlRoot;

    bool m_bPendingRoom = false;  // a paid room was chosen while logged out
    bool m_bPendingMenu = false;  // the menu was asked for while logged out
    // Owned by the create-name panel, which goes with the box.
    std::weak_ptr<engine::ui::EditBox> m_edtName;
    // The dialog that ends the hub session, while it is shown.
    std::weak_ptr<engine::Node> m_hubDialog;
};
