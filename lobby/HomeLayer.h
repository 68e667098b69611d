// The home screen: the lobby and the root of the scene stack. It reads the channel file, fetches the
// remote configuration (with its cached copy and its two hosts) and applies it, shows the player's
// name and balance and the jackpots, opens the account forms and the lobby's panels over itself,
// and when a paid room is chosen it opens the game hub and, a second after the hub is open, pushes
// the slot screen. A lost hub session sends the player back to the login form on the next entry.
//
// Contents
//   1. Creation and entry
//   2. Remote configuration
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
#include "net/Http.h"
#include "net/ProtocolNames.h"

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
    static constexpr const char* kConfigPath = protocol::kGameConfigPath;
    static constexpr int kConfigType = 0;
    static constexpr int kRoomCount = 4;
    static constexpr int kTagCreateName = 333;
    static constexpr int kTagAvatar = 5000;
    static constexpr int kTagMiniGameLauncher = 9996;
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
    // g_cpID := the "cp" entry of "cp.plist".
    void configCP();
    // Removes the retry dialog, fetches the configuration from the current host and shows the
    // waiting dialog.
    void loadInfoGame();
    // Parses the document into g_rpDocumentInfo and applies it (portal, version, full lobby,
    // update prompt, host SDK set-up, jackpot polling). A text that does not parse applies nothing.
    void setGameInfo(const std::string& text);
    // Either button of the update prompt: the store page of the new release, then the end.
    void onOkUpdate();
    void onCloseUpdate();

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
    // The host's Facebook login result; no values: the player cancelled.
    void onLoginFacebook(const engine::BridgeValues& value);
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
    // Jackpot timer tick: the request leaves on the tick that finds the countdown at 1.
    void updateJackpot(double dt);
    // Reads an account reply into the session state, then afterLogin; nothing when it does not parse.
    void getAccountInfo(const std::string& text);

    // ---- 7. Replies ------------------------------------------------------------------------------
    // Each request has its own handler; the request's tag names it in the log.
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
    int getVersion() const { return m_nVersion; }
    bool isFacebookSession() const { return m_bFacebook; }
    bool isPendingRoom() const { return m_bPendingRoom; }
    bool isPendingMenu() const { return m_bPendingMenu; }
    // The host of the next configuration request.
    const std::string& getConfigHost() const { return m_szConfigHost; }
    // The create-name box, while the create-name panel exists.
    std::shared_ptr<engine::ui::EditBox> getNameBox() const { return m_edtName.lock(); }

protected:
    void onEnter() override;
    // What entering the screen does, at its first display and on every return to it.
    void enterScreen();

private:
    void build();
    void bindWidgets(engine::ui::Widget& panel);
    void registerFacebookSelector();
    // What the touch handlers do, without their click.
    void openLogin();
    void loginFacebook();
    void openMenu();
    void openCreateName();
    void pushSlotScene();
    void refreshBalance();
    void setJackpots(const std::string& text);
    void showAvatar(const std::string& imageBytes);
    void subscribe(const char* eventName, void (HomeLayer::*handler)(const engine::CustomEvent&));
    void showHubDialog(const std::string& message);
    std::string configAddress() const;

    std::shared_ptr<engine::ui::Text> m_lblName;
    std::shared_ptr<engine::ui::Text> m_lblTotalStar;
    std::shared_ptr<engine::ui::Widget> m_btnNews;
    std::shared_ptr<engine::ui::Widget> m_btnGiftCode;
    std::shared_ptr<engine::ui::Widget> m_btnPayment;
    std::shared_ptr<engine::ui::Widget> m_btnFB;
    std::shared_ptr<engine::ui::Widget> m_btnLogin;
    std::shared_ptr<engine::ui::Widget> m_btnRegister;
    std::shared_ptr<engine::ui::Widget> m_pnlInfo;
    std::shared_ptr<engine::ui::Widget> m_imgAvatar;
    std::shared_ptr<engine::ui::Widget> m_pnlRoot;

    bool m_bFacebook = false;     // the session came from a Facebook login
    bool m_bPendingRoom = false;  // a paid room was chosen while logged out
    bool m_bPendingMenu = false;  // the menu was asked for while logged out
    int m_nJackpotCountdown = 1;  // ticks left before the next jackpot request
    int m_nVersion = 0;           // this channel's "ver" of the configuration
    // The configuration address format: the host the path and query are put after (the primary
    // configuration host's or the secondary's).
    std::string m_szConfigHost;
    std::string m_szUrlAvatar;  // "urlAvatar" of the last Facebook login
    // Owned by the create-name panel, which goes with the box.
    std::weak_ptr<engine::ui::EditBox> m_edtName;
    // The dialog that ends the hub session, while it is shown.
    std::weak_ptr<engine::Node> m_hubDialog;
};
