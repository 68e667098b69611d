// The registration form: a modal panel over the lobby that takes a user name, a password typed
// twice and a captcha code, posts a quick registration, fills the session state from the reply as
// the login form does, remembers the credentials and reports to its opener with "EventRegister"
// ("1" registered and logged in, "2" closed) before it removes itself.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "net/Http.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

namespace engine::ui {
class EditBox;
}  // namespace engine::ui

class Captcha;

class DangKyLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "DangKy.csb";
    static constexpr const char* kRequestTag = "quickRegister";

    // The built form; it has sent its first captcha fetch.
    static std::shared_ptr<DangKyLayer> create();
    ~DangKyLayer() override;

    void touchRegister();
    void touchRefreshCaptcha();
    void touchClose();

    void onRegisterReply(std::shared_ptr<engine::HttpResponse> response);
    // The account summary of the reply, then callBackRegister(1).
    void getAccountInfo(const std::string& body);
    // Dispatches "EventRegister" with the code, then removes the form.
    void callBackRegister(int code);

    // The boxes made over "imgTK", "imgMK1" and "imgMK2"; null when the layout lacks the image.
    const std::shared_ptr<engine::ui::EditBox>& getUserNameBox() const { return m_edtUserName; }
    const std::shared_ptr<engine::ui::EditBox>& getPasswordBox() const { return m_edtPassword; }
    const std::shared_ptr<engine::ui::EditBox>& getRepeatBox() const { return m_edtRepeat; }
    // Null when the layout lacks "imgCaptcha1" or "imgCaptcha2".
    const Captcha* getCaptchaView() const { return m_captcha.get(); }

private:
    void build();
    void sendRegister(const std::string& userName, const std::string& password, const std::string& code);
    void registerFailed(const std::string& message);

    std::shared_ptr<engine::ui::EditBox> m_edtUserName;
    std::shared_ptr<engine::ui::EditBox> m_edtPassword;
    std::shared_ptr<engine::ui::EditBox> m_edtRepeat;
    std::unique_ptr<Captcha> m_captcha;
};
