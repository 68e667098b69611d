// The change-password form: a modal panel, opened from the side menu by a logged-in player, that
// takes the old password, the new one typed twice, an e-mail address and a captcha code and posts
// them with the session cookie. A reply of status 0 or above shows the portal's message in a
// confirm dialog whose OK removes the form; nothing is stored on the device.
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

class DoiMKLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "LayerDoiPass.csb";
    static constexpr const char* kPanel = "pnlDoiPass";
    static constexpr const char* kRequestTag = "changePass";

    // The built form; it has sent its first captcha fetch.
    static std::shared_ptr<DoiMKLayer> create();
    ~DoiMKLayer() override;

    void touchDoi();
    void touchClose();
    void touchReload();

    void onChangeReply(std::shared_ptr<engine::HttpResponse> response);
    // Removes the form; the OK action of the success dialog.
    void closeLayer();

    // The boxes made over "imgMKOld", "imgMKNew", "imgRepeat" and "imgEmail"; null when the layout
    // lacks the image.
    const std::shared_ptr<engine::ui::EditBox>& getOldPasswordBox() const { return m_edtOld; }
    const std::shared_ptr<engine::ui::EditBox>& getNewPasswordBox() const { return m_edtNew; }
    const std::shared_ptr<engine::ui::EditBox>& getRepeatBox() const { return m_edtRepeat; }
    const std::shared_ptr<engine::ui::EditBox>& getEmailBox() const { return m_edtEmail; }
    // Null when the layout lacks "imgCaptcha" or "lbCaptcha".
    const Captcha* getCaptchaView() const { return m_captcha.get(); }

private:
    void build();

    std::shared_ptr<engine::ui::EditBox> m_edtOld;
    std::shared_ptr<engine::ui::EditBox> m_edtNew;
    std::shared_ptr<engine::ui::EditBox> m_edtRepeat;
    std::shared_ptr<engine::ui::EditBox> m_edtEmail;
    std::unique_ptr<Captcha> m_captcha;
};
