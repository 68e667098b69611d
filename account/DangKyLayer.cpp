#include "account/DangKyLayer.h"

#include <utility>

#include "account/AccountSummary.h"
#include "account/Captcha.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "app/StoredKeys.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/HttpResponse.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "net/Encoding.h"
#include "net/JsonBody.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"

namespace {

using engine::ui::TouchPhase;
using engine::ui::Widget;

constexpr const char* kEditBackground = "dangnhap/edtLogin.png";
constexpr const char* kRegisterFailed = "Đăng ký không thành công";
constexpr const char* kPlatform = "1";

// Lengths are bytes of the UTF-8 text, as the portal counts them.
std::string checkTexts(const std::string& userName, const std::string& password, const std::string& repeat,
                       const std::string& code) {
    if (userName.empty() || password.empty() || repeat.empty() || code.empty())
        return "Bạn chưa nhập đầy đủ thông tin!";
    if (userName.size() < 4) return "Độ dài tên tài khoản cần tối thiểu 4 ký tự";
    if (password.size() < 6 || password.size() > 18) return "Mật khẩu phải 6 - 18 ký tự";
    if (password != repeat) return "Mật khẩu cũ và nhập lại mật khẩu không giống nhau.";
    return "";
}

std::string registerBody(const std::string& userName, const std::string& password, const std::string& verify,
                         const std::string& code) {
    return JsonBody()
        .text("username", userName)
        .text("password", password)
        .text("verify", verify)
        .text("captcha", code)
        .text("Email", "")
        .text("PlatformID", kPlatform)
        .text("MerchantID", g_cpID)
        .number("ServiceID", protocol::kProductNumber)
        .str();
}

}  // namespace

std::shared_ptr<DangKyLayer> DangKyLayer::create() {
    auto layer = std::make_shared<DangKyLayer>();
    layer->build();
    return layer;
}

DangKyLayer::~DangKyLayer() = default;

void DangKyLayer::build() {
    auto panel = loadScreenPanel(*this, kLayout, "LayoutDangKy");
    if (!panel) return;
    bindClick(*panel, "btnDangKy", *this, &DangKyLayer::touchRegister);
    bindClick(*panel, "btnChange", *this, &DangKyLayer::touchRefreshCaptcha);
    bindClick(*panel, "btnClose", *this, &DangKyLayer::touchClose);

    if (auto ads = panel->getChildByNameRecursive("imgAds")) ads->setVisible(g_bNewVersion);

    m_edtUserName = createFormEditBoxIn(*panel, "imgTK", kEditBackground, "Tên tài khoản", false, 18);
    m_edtPassword = createFormEditBoxIn(*panel, "imgMK1", kEditBackground, "Mật khẩu", true, 20);
    m_edtRepeat = createFormEditBoxIn(*panel, "imgMK2", kEditBackground, "Nhập lại mật khẩu", true, 20);

    m_captcha = Captcha::buildInto(*this, *panel, "imgCaptcha1", "imgCaptcha2", Captcha::Placement::Shown,
                                   kEditBackground, Captcha::Refusal::BodyText);
}

void DangKyLayer::touchRefreshCaptcha() {
    if (m_captcha) m_captcha->refresh();
}

void DangKyLayer::touchClose() {
    callBackRegister(2);
}

void DangKyLayer::touchRegister() {
    const std::string userName = textOf(m_edtUserName);
    const std::string password = textOf(m_edtPassword);
    const std::string repeat = textOf(m_edtRepeat);
    const std::string code = m_captcha ? m_captcha->getCode() : "";
    if (const std::string message = checkTexts(userName, password, repeat, code); !message.empty()) {
        showMessage(*this, message);
        return;
    }
    sendRegister(userName, password, code);
}

void DangKyLayer::sendRegister(const std::string& userName, const std::string& password,
                               const std::string& code) {
    const std::string address = g_szPortal + config::text({"register"});
    Http::httpPost(Http::completionFor(*this, &DangKyLayer::onRegisterReply), address, kRequestTag,
                   Http::Cookie::None, registerBody(userName, password, m_captcha->getVerify(), code),
                   Http::Secrets::Carried);
    addLoading(*this);
}

void DangKyLayer::onRegisterReply(std::shared_ptr<engine::HttpResponse> response) {
    const std::string body = Http::getJson(response);
    if (body.empty()) {
        registerFailed(kRegisterFailed);
        return;
    }
    if (!response->succeeded()) {
        registerFailed(body);
        return;
    }
    if (JsonReader::parse(body).HasParseError()) {
        removeLoading(*this);
        showMessage(*this, body);
        return;
    }
    // A success that names no account registered nobody the player can play as.
    if (summaryAccountId(body) == 0) {
        registerFailed(kRegisterFailed);
        return;
    }

    captureCookie(response->rawHeader());
    sendAppTracking("ĐĂNG KÝ");
    auto& settings = engine::StoredSettings::instance();
    settings.setString(stored::kUsername, textOf(m_edtUserName));
    settings.setSecret(stored::kPassword, textOf(m_edtPassword));
    getAccountInfo(body);
}

void DangKyLayer::registerFailed(const std::string& message) {
    showMessage(*this, message);
    if (m_captcha) m_captcha->refresh();
    // The fresh captcha's spinner goes too: the player reads the message while it loads.
    removeLoading(*this);
}

void DangKyLayer::getAccountInfo(const std::string& body) {
    readAccountSummary(body);
    callBackRegister(1);
}

void DangKyLayer::callBackRegister(int code) {
    // A listener may drop the last other reference to the form; keep it until it has left.
    auto self = shared_from_this();
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventRegister, std::to_string(code));
    removeFromParent();
}
