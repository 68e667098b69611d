#include "account/ForgotLayer.h"

#include <utility>

#include "account/Captcha.h"
#include "app/BuildSettings.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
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
constexpr const char* kFailed = "Lấy lại mật khẩu không thành công.";
constexpr const char* kDone = "Lấy lại mật khẩu thành công, mời bạn xem email.";
constexpr int kType = 2;

std::string resetBody(const std::string& accountName, const std::string& email, const std::string& verify,
                      const std::string& code) {
    return JsonBody()
        .text("AccountName", accountName)
        .text("Email", email)
        .text("Token", verify)
        .text("Captcha", code)
        .number("Type", kType)
        .str();
}

}  // namespace

std::shared_ptr<ForgotLayer> ForgotLayer::create() {
    auto layer = std::make_shared<ForgotLayer>();
    layer->build();
    return layer;
}

ForgotLayer::~ForgotLayer() = default;

std::string ForgotLayer::resetAddress() {
    const auto& settings = buildSettings();
    // The settings give a bare host ("127.0.0.1"); one written with its scheme is taken as it is.
    const std::string& host = settings.passwordResetHost;
    const std::string base = host.find("://") == std::string::npos ? "http://" + host : host;
    return base + ":" + std::to_string(settings.passwordResetPort) + kResetPath;
}

void ForgotLayer::build() {
    auto panel = loadScreenPanel(*this, kLayout, kPanel);
    if (!panel) return;
    bindClick(*panel, "btnClose", *this, &ForgotLayer::touchClose);
    bindClick(*panel, "btnReload", *this, &ForgotLayer::touchReload);
    bindClick(*panel, "btnLayMK", *this, &ForgotLayer::touchLayMK);

    m_edtUserName = createFormEditBoxIn(*panel, "imgUserName", kEditBackground, "Tên tài khoản", false, 18);
    m_edtEmail = createFormEditBoxIn(*panel, "imgEmail", kEditBackground, "Email", false);

    m_captcha = Captcha::buildInto(*this, *panel, "imgCaptcha", "lbCaptcha", Captcha::Placement::Hidden,
                                   kEditBackground, Captcha::Refusal::BodyText);
}

void ForgotLayer::touchReload() {
    if (m_captcha) m_captcha->refresh();
}

void ForgotLayer::touchClose() {
    closeFogotPass();
}

void ForgotLayer::touchLayMK() {
    const std::string accountName = textOf(m_edtUserName);
    const std::string email = textOf(m_edtEmail);
    const std::string code = m_captcha ? m_captcha->getCode() : "";
    if (accountName.empty() || email.empty() || code.empty()) {
        showMessage(*this, kIncomplete);
        return;
    }
    // Never the cookie: the player asking is not logged in. Carried all the same: a portal may
    // answer with the new password in its message.
    Http::httpPost(Http::completionFor(*this, &ForgotLayer::onResetReply), resetAddress(), kRequestTag,
                   Http::Cookie::None, resetBody(accountName, email, m_captcha->getVerify(), code),
                   Http::Secrets::Carried);
    addLoading(*this);
}

void ForgotLayer::onResetReply(std::shared_ptr<engine::HttpResponse> response) {
    removeLoading(*this);
    const std::string body = Http::getJson(response);
    if (body.empty() || !response->succeeded()) return;
    const PortalReply reply = PortalReply::read(body);
    if (reply.kind == PortalReply::Kind::NotJson) return;
    // Without a 32-bit integer "responseStatus" the reply is taken as a failure (a missing status
    // would read as 0, "done"), so that the player is never sent to a mailbox the portal did not
    // write to.
    if (!reply.done()) {
        const bool refused = reply.kind == PortalReply::Kind::Answer && !reply.message.empty();
        showMessage(*this, refused ? reply.message : kFailed);
        return;
    }
    addChild(DialogLayer::createDialogConfirm(this, &ForgotLayer::closeFogotPass, nullptr,
                                              reply.message.empty() ? kDone : reply.message, ""),
             kZOrderDialog, kTagDialog);
}

void ForgotLayer::closeFogotPass() {
    removeFromParent();
}
