// The login form: a modal panel over the lobby that turns a user name and a password into the
// credential token, posts it to the portal, fills the session state from the reply and reports the
// outcome to its opener with "EventLogin" ("1" logged in, "2" closed, "3" Facebook, "4" forgotten
// password) before it removes itself. It also remembers the credentials on the device and logs in
// by itself after a disconnection or when "auto_login" asks once.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

namespace engine::ui {
class CheckBox;
class EditBox;
}  // namespace engine::ui

class LoginLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "DangNhap.csb";
    static constexpr const char* kRequestTag = "login";

    // The built form; it may already have sent a login request (auto login, relogin).
    static std::shared_ptr<LoginLayer> create();

    void btLoginTouch(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    void btCloseTouch();
    void btFbTouch(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    void touchFogot();
    void touchRemember();

    // Builds the credential token and the body, posts them and shows the waiting dialog.
    void loginGame(const std::string& userName, const std::string& password);
    void onLoginReply(std::shared_ptr<engine::HttpResponse> response);
    void getAccountInfo(const std::string& body);
    // Dispatches "EventLogin" with the code, then removes the form.
    void callBackLogin(int code);

    // The boxes made over "imgEdt1" and "imgEdt2".
    const std::shared_ptr<engine::ui::EditBox>& getUserNameBox() const { return m_edtUserName; }
    const std::shared_ptr<engine::ui::EditBox>& getPasswordBox() const { return m_edtPassword; }
    bool isRemember() const { return m_bRemember; }

private:
    void build();
    // Step 2 of the form: the click, the checks, then loginGame.
    void loginAction();

    std::shared_ptr<engine::ui::EditBox> m_edtUserName;
    std::shared_ptr<engine::ui::EditBox> m_edtPassword;
    std::shared_ptr<engine::ui::CheckBox> m_chkRemember;
    bool m_bRemember = false;
};
