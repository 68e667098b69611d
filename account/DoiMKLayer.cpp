#include "account/DoiMKLayer.h"

#include <utility>

#include "account/Captcha.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "engine/network/HttpResponse.h"
#include "engine/ui/EditBox.h"
#include "net/JsonBody.h"
#include "net/PortalReply.h"
#include "ui/DialogLayer.h"

namespace {

using engine::ui::TouchPhase;
using engine::ui::Widget;

constexpr const char* kEditBackground = "dangnhap/edtForgot.png";
constexpr const char* kIncomplete = "Bạn chưa nhập đầy đủ thông tin!";
constexpr const char* kMismatch = "Mật khẩu cũ và nhập lại mật khẩu không giống nhau.";
constexpr const char* kFailed = "Đổi mật khẩu không thành công.";
constexpr const char* kDone = "Đổi mật khẩu thành công.";

std::string changeBody(const std::string& newPassword, const std::string& oldPassword,
                       const std::string& code, const std::string& verify, const std::string& email) {
    return JsonBody()
        .text("NewPass", newPassword)
        .text("OldPass", oldPassword)
        .text("captcha", code)
        .text("verify", verify)
        .text("Email", email)
        .str();
}

}  // namespace

std::shared_ptr<DoiMKLayer> DoiMKLayer::create() {
    auto layer = std::make_shared<DoiMKLayer>();
    layer->build();
    return layer;
}

DoiMKLayer::~DoiMKLayer() = default;

void DoiMKLayer::build() {
    auto panel = loadScreenPanel(*this, kLayout, kPanel);
    if (!panel) return;
    bindClick(*panel, "btnClose", *this, &DoiMKLayer::touchClose);
    bindClick(*panel, "btnReload", *this, &DoiMKLayer::touchReload);
    bindClick(*panel, "btnDoi", *this, &DoiMKLayer::touchDoi);

    m_edtOld = createFormEditBoxIn(*panel, "imgMKOld", kEditBackground, "Mật khẩu cũ", true, 20);
    m_edtNew = createFormEditBoxIn(*panel, "imgMKNew", kEditBackground, "Mật khẩu mới", true, 20);
    m_edtRepeat = createFormEditBoxIn(*panel, "imgRepeat", kEditBackground, "Nhập lại mật khẩu", true, 20);
    m_edtEmail = createFormEditBoxIn(*panel, "imgEmail", kEditBackground, "Email", false, 18);

    m_captcha = Captcha::buildInto(*this, *panel, "imgCaptcha", "lbCaptcha", Captcha::Placement::Hidden,
                                   kEditBackground, Captcha::Refusal::BodyText);
}

void DoiMKLayer::touchReload() {
    if (m_captcha) m_captcha->refresh();
}

void DoiMKLayer::touchClose() {
    closeLayer();
}

void DoiMKLayer::touchDoi() {
    const std::string oldPassword = textOf(m_edtOld);
    const std::string newPassword = textOf(m_edtNew);
    const std::string repeat = textOf(m_edtRepeat);
    const std::string email = textOf(m_edtEmail);
    const std::string code = m_captcha ? m_captcha->getCode() : "";
    if (oldPassword.empty() || newPassword.empty() || repeat.empty() || code.empty() || email.empty()) {
        showMessage(*this, kIncomplete);
        return;
    }
    if (newPassword != repeat) {
        showMessage(*this, kMismatch);
        return;
    }
    // No length checks: the portal has the last word on what a password may be.
    Http::httpPost(Http::completionFor(*this, &DoiMKLayer::onChangeReply),
                   g_szPortal + config::text({"changePass"}), kRequestTag, Http::Cookie::Sent,
                   changeBody(newPassword, oldPassword, code, m_captcha->getVerify(), email),
                   Http::Secrets::Carried);
    addLoading(*this);
}

void DoiMKLayer::onChangeReply(std::shared_ptr<engine::HttpResponse> response) {
    removeLoading(*this);
    const std::string body = Http::getJson(response);
    if (body.empty()) {
        showMessage(*this, kFailed);
        return;
    }
    if (!response->succeeded()) return;
    const PortalReply reply = PortalReply::read(body);
    if (reply.kind == PortalReply::Kind::NotJson) return;
    // Without a 32-bit integer "responseStatus" the reply is taken as a failure (a missing status
    // would read as 0, "done"), so that the player is never told of a change the portal did not
    // confirm.
    if (!reply.done()) {
        const bool refused = reply.kind == PortalReply::Kind::Answer && !reply.message.empty();
        showMessage(*this, refused ? reply.message : kFailed);
        return;
    }
    addChild(DialogLayer::createDialogConfirm(this, &DoiMKLayer::closeLayer, nullptr,
                                              reply.message.empty() ? kDone : reply.message, ""),
             kZOrderDialog, kTagDialog);
}

void DoiMKLayer::closeLayer() {
    removeFromParent();
}
