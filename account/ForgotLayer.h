// The password-recovery form: a modal panel, opened by the home screen when the login form reports
// the forgotten-password choice, that takes an account name, an e-mail address and a captcha code
// and posts them, without the cookie, to the portal's account service so that it resets the
// password. A reply of status 0 or above shows the portal's message in a confirm dialog whose OK
// removes the form.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "net/Http.h"
#include "net/ProtocolNames.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

namespace engine::ui {
class EditBox;
}  // namespace engine::ui

class Captcha;

class ForgotLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "LayerForgot.csb";
    static constexpr const char* kPanel = "pnlQuenMK";
    static constexpr const char* kRequestTag = "ResetPassword";
    static constexpr const char* kResetPath = protocol::kResetPasswordPath;

    // The built form; it has sent its first captcha fetch.
    static std::shared_ptr<ForgotLayer> create();
    ~ForgotLayer() override;

    // The address the recovery request goes to: the password-reset host and port of the build
    // settings followed by kResetPath.
    static std::string resetAddress();

    void touchLayMK();
    void touchClose();
    void touchReload();

    void onResetReply(std::shared_ptr<engine::HttpResponse> response);
    // Removes the form; the OK action of the success dialog.
    void closeFogotPass();

    // The boxes made over "imgUserName" and "imgEmail"; null when the layout lacks the image.
    const std::shared_ptr<engine::ui::EditBox>& getUserNameBox() const { return m_edtUserName; }
    const std::shared_ptr<engine::ui::EditBox>& getEmailBox() const { return m_edtEmail; }
    // Null when the layout lacks "imgCaptcha" or "lbCaptcha".
    const Captcha* getCaptchaView() const { return m_captcha.get(); }

private:
    void build();

    std::shared_ptr<engine::ui::EditBox> m_edtUserName;
    std::shared_ptr<engine::ui::EditBox> m_edtEmail;
    std::unique_ptr<Captcha> m_captcha;
};
