#include "account/LoginLayer.h"

#include <charconv>
#include <utility>

#include "account/AccountSummary.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "app/StoredKeys.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/HttpResponse.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "net/JsonBody.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"
#include "rules/CredentialToken.h"

namespace {

using engine::ui::TouchPhase;
using engine::ui::Widget;

constexpr const char* kEditBackground = "dangnhap/edtLogin.png";
constexpr const char* kLoginFailed = "Đăng nhập không thành công";
// Longer failure bodies are an error page, not a message the portal meant for the player.
constexpr size_t kLongestShownBody = 1024;
constexpr int kLoginPlatform = 1;

// The channel id as a number; a text that is not wholly a decimal integer sends 0.
int channelId() {
    int id = 0;
    const char* begin = g_cpID.data();
    const char* end = begin + g_cpID.size();
    const auto [at, error] = std::from_chars(begin, end, id);
    return error == std::errc() && at == end ? id : 0;
}

std::string loginBody(const std::string& token) {
    return JsonBody()
        .text("au", token)
        .number("mc", channelId())
        .number("pl", kLoginPlatform)
        .number("pr", protocol::kProductNumber)
        .str();
}

}  // namespace

std::shared_ptr<LoginLayer> LoginLayer::create() {
    auto layer = std::make_shared<LoginLayer>();
    layer->build();
    return layer;
}

void LoginLayer::build() {
    auto panel = loadScreenPanel(*this, kLayout, "LayoutDangNhap");
    if (!panel) return;
    bindClick(*panel, "btnClose", *this, &LoginLayer::btCloseTouch);
    bindTouch(*panel, "btnLogin", *this, &LoginLayer::btLoginTouch);
    bindTouch(*panel, "btnFB", *this, &LoginLayer::btFbTouch);
    bindClick(*panel, "btnForgot", *this, &LoginLayer::touchFogot);
    bindClick(*panel, "chkRemember", *this, &LoginLayer::touchRemember);

    auto& settings = engine::StoredSettings::instance();
    m_bRemember = settings.getBool(stored::kRemember, false);
    m_chkRemember = panel->getChildByNameRecursive<engine::ui::CheckBox>("chkRemember");
    if (m_chkRemember) m_chkRemember->setSelected(m_bRemember);

    if (auto ads = panel->getChildByNameRecursive("imgAds")) ads->setVisible(g_bNewVersion);

    m_edtUserName = createFormEditBoxIn(*panel, "imgEdt1", kEditBackground, "Tên tài khoản", false);
    m_edtPassword = createFormEditBoxIn(*panel, "imgEdt2", kEditBackground, "Mật khẩu", true);
    if (m_edtUserName) m_edtUserName->setText(settings.getString(stored::kUsername));
    if (m_edtPassword) m_edtPassword->setText(settings.getSecret(stored::kPassword));

    if (settings.getBool(stored::kAutoLogin, false)) {
        settings.setBool(stored::kAutoLogin, false);
        settings.flush();
        loginAction();
    }
    if (g_bDisconnected) {
        g_bDisconnected = false;
        loginAction();
    }
}

void LoginLayer::btLoginTouch(Widget*, TouchPhase phase) {
    if (phase != TouchPhase::Ended) return;
    loginAction();
}

void LoginLayer::loginAction() {
    playSound(1);
    const std::string userName = textOf(m_edtUserName);
    const std::string password = textOf(m_edtPassword);
    if (userName.empty()) {
        showMessage(*this, "Bạn chưa nhập tên tài khoản!");
        return;
    }
    if (password.empty()) {
        showMessage(*this, "Bạn chưa nhập mật khẩu");
        return;
    }
    loginGame(userName, password);
}

void LoginLayer::btCloseTouch() {
    callBackLogin(2);
}

void LoginLayer::btFbTouch(Widget*, TouchPhase phase) {
    if (phase != TouchPhase::Ended) return;
    callBackLogin(3);
}

void LoginLayer::touchFogot() {
    callBackLogin(4);
}

void LoginLayer::touchRemember() {
    m_bRemember = !m_bRemember;
    // The check box flips itself on a tap; the flag is the truth, so the box follows it.
    if (m_chkRemember) m_chkRemember->setSelected(m_bRemember);
    engine::StoredSettings::instance().setBool(stored::kRemember, m_bRemember);
}

void LoginLayer::loginGame(const std::string& userName, const std::string& password) {
    const std::string salt = credential::unscrambleSalt(config::text({"url", "android"}));
    const int offset = g_isEncrypt ? engine::Random::instance().range(1, 99) : 0;
    const std::string token = credential::buildToken(salt, userName, password, offset);
    const std::string address = g_szPortal + config::text({"lm"});

    Http::httpPost(Http::completionFor(*this, &LoginLayer::onLoginReply), address, kRequestTag,
                   Http::Cookie::None, loginBody(token), Http::Secrets::Carried);
    addLoading(*this);
}

void LoginLayer::onLoginReply(std::shared_ptr<engine::HttpResponse> response) {
    removeLoading(*this);
    if (!response) return;
    const std::string body = Http::getJson(response);
    if (body.empty()) {
        showMessage(*this, kLoginFailed);
        return;
    }
    if (!response->succeeded()) {
        showMessage(*this, body.size() > kLongestShownBody ? "Lấy dữ liệu không thành công" : body);
        return;
    }

    if (JsonReader::parse(body).HasParseError()) {
        showMessage(*this, body);
        return;
    }
    // A success that names no account logs nobody in: nothing of it is kept.
    if (summaryAccountId(body) == 0) {
        showMessage(*this, kLoginFailed);
        return;
    }

    auto& settings = engine::StoredSettings::instance();
    if (m_bRemember) {
        settings.setString(stored::kUsername, textOf(m_edtUserName));
        settings.setSecret(stored::kPassword, textOf(m_edtPassword));
    } else {
        settings.setString(stored::kUsername, "");
        settings.setString(stored::kPassword, "");
    }
    captureCookie(response->rawHeader());
    getAccountInfo(body);
    sendAppTracking("ĐĂNG NHẬP");
    callBackLogin(1);
}

void LoginLayer::getAccountInfo(const std::string& body) {
    readAccountSummary(body);
}

void LoginLayer::callBackLogin(int code) {
    // A listener may drop the last other reference to the form; keep it until it has left.
    auto self = shared_from_this();
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventLogin, std::to_string(code));
    removeFromParent();
}
