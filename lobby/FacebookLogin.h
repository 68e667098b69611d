// The lobby's Facebook login: the host is asked for it, and its result (the Facebook id, name,
// picture address and access token) is sent to the portal's Facebook login; a reply that names an
// account logs the player in through the home screen, and the Facebook picture is fetched and shown
// in the account panel in place of the default avatar. The session stays marked as a Facebook one
// until the logout, so that a lost hub session logs in again by Facebook. Owned by the home screen,
// whose node shows the waiting dialog and receives the replies.
#pragma once

#include <memory>
#include <string>

#include "engine/host/BridgeValue.h"
#include "engine/ui/Widget.h"

namespace engine {
class HttpResponse;
}

class HomeLayer;

class FacebookLogin {
public:
    static constexpr int kTagAvatar = 5000;  // the Facebook picture in the account panel

    explicit FacebookLogin(HomeLayer& screen) : m_screen(screen) {}
    FacebookLogin(const FacebookLogin&) = delete;
    FacebookLogin& operator=(const FacebookLogin&) = delete;

    // Where the picture goes: the account panel "pnlInfo", over the default avatar "imgAvatar".
    void bindAvatar(std::shared_ptr<engine::ui::Widget> accountPanel,
                    std::shared_ptr<engine::ui::Widget> defaultAvatar);
    // Takes the host's result in onLoginFacebook while the screen lives. Its group is emptied on
    // the way into the slot screen, so the screen registers it again on every entry.
    void registerSelector();
    // Asks the host; its result arrives in onLoginFacebook.
    void loginFacebook();
    // The host's result; no values: the player cancelled.
    void onLoginFacebook(const engine::BridgeValues& value);
    // The portal's and the picture's replies, each of which leaves the game when it fails.
    void onLoginReply(std::shared_ptr<engine::HttpResponse> response);
    void onAvatarReply(std::shared_ptr<engine::HttpResponse> response);
    // The logout: the picture goes, the default avatar shows again, and the session is no
    // Facebook one any more.
    void logOut();

    // The session came from a Facebook login.
    bool isSession() const { return m_bFacebook; }

private:
    void showAvatar(const std::string& imageBytes);

    HomeLayer& m_screen;
    std::shared_ptr<engine::ui::Widget> m_pnlInfo;
    std::shared_ptr<engine::ui::Widget> m_imgAvatar;
    bool m_bFacebook = false;
    std::string m_szUrlAvatar;  // "urlAvatar" of the last Facebook login
};
