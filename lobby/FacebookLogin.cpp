/*
 * Carries a Facebook login from the host's answer to a logged-in account. The host's values are
 * kept or put into a portal request; a reply that names an account yields the session cookie,
 * starts the picture download and hands the account text to the home screen. Replies come in
 * through the home screen's own completion methods, and the picture replaces the default avatar
 * until logout. The session flag is set before the request, because the reply handler reads it.
 */
#include "lobby/FacebookLogin.h"

#include <utility>

#include "account/AccountSummary.h"
#include "app/BridgeNames.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "engine/host/Bridge.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "lobby/HomeLayer.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "net/ProtocolNames.h"

namespace {

constexpr const char* kRequestLogin = "login";
constexpr const char* kRequestAvatar = "avatar";
constexpr int kPlatformId = 1;
constexpr int kZOrderAvatar = 1;
constexpr float kAvatarScale = 1.1f;
constexpr const char* kAvatarTexturePrefix = "facebook-avatar:";

}  // namespace

// Until this has run both pointers are null, and showAvatar and logOut skip what they lack.
void FacebookLogin::bindAvatar(std::shared_ptr<engine::ui::Widget> accountPanel,
                               std::shared_ptr<engine::ui::Widget> defaultAvatar) {
    m_pnlInfo = std::move(accountPanel);
    m_imgAvatar = std::move(defaultAvatar);
}

void FacebookLogin::registerSelector() {
    // Called only while the screen lives, which the bridge keeps alive meanwhile, and this with
    // it: `this` is safe.
    engine::Bridge::instance().addCallback(
        bridge::kGroupShowBalanceSelectors, bridge::kOnLoginFacebook,
        [this](const engine::BridgeValues& values) { onLoginFacebook(values); }, m_screen.weak_from_this());
}

void FacebookLogin::loginFacebook() {
    sendLoginFacebook();
}

void FacebookLogin::onLoginFacebook(const engine::BridgeValues& value) {
    if (value.empty()) return;
    m_bFacebook = true;
    addLoading(m_screen);
    const std::string facebookId = engine::valueOf(value, bridge::kAccountId).text();
    g_szUSerFullName = engine::valueOf(value, bridge::kDisplayName).text();
    m_szUrlAvatar = engine::valueOf(value, bridge::kUrlAvatar).text();
    const std::string accessToken = engine::valueOf(value, bridge::kAccessToken).text();
    // Values from outside are percent-encoded, so that a character such as '&' in the token, sent
    // as "%26", cannot split the query.
    const std::string address =
        g_szPortal + config::text({"loginFB"}) + "?_accesstoken=" + percentEncode(accessToken) +
        "&_fbId=" + percentEncode(facebookId) + "&fbName=" + "&serviceId=" + percentEncode(g_cpID) +
        "&platformId=" + std::to_string(kPlatformId) + "&productID=" + percentEncode(protocol::kProductId);
    Http::httpGet(Http::completionFor(m_screen, &HomeLayer::onLoginReply), address, kRequestLogin,
                  Http::Cookie::None, Http::Secrets::Carried);
}

void FacebookLogin::onLoginReply(std::shared_ptr<engine::HttpResponse> response) {
    const auto text = m_screen.receiveOrLeave(response);
    if (!text) return;
    // A reply that names no account logs nobody in, however it parses: nothing of it is kept.
    if (summaryAccountId(*text) <= 0) {
        m_screen.outGame();
        return;
    }
    // Taken only after the account check, so a refused reply leaves the stored cookie alone, and
    // before getAccountInfo continues the login.
    captureCookie(response->rawHeader());
    // A logout between the request and its reply clears the flag, and then no picture is fetched.
    if (m_bFacebook)
        Http::httpGet(Http::completionFor(m_screen, &HomeLayer::onAvatarReply), m_szUrlAvatar, kRequestAvatar,
                      Http::Cookie::None);
    m_screen.getAccountInfo(*text);
}

void FacebookLogin::onAvatarReply(std::shared_ptr<engine::HttpResponse> response) {
    if (const auto bytes = m_screen.receiveOrLeave(response, HomeLayer::Body::Bytes)) showAvatar(*bytes);
}

void FacebookLogin::showAvatar(const std::string& imageBytes) {
    if (!m_pnlInfo) return;
    // The picture's address is part of the cache key, so pictures from different addresses get
    // different keys.
    auto texture =
        engine::TextureCache::instance().addImageBytes(kAvatarTexturePrefix + m_szUrlAvatar, imageBytes);
    if (!texture) return;  // not a picture: the default avatar stays
    auto sprite = engine::Sprite::createWithTexture(texture);
    // The default avatar is hidden only once a texture exists, and its position is reused for the
    // picture.
    if (m_imgAvatar) {
        m_imgAvatar->setVisible(false);
        sprite->setPosition(m_imgAvatar->getPosition());
    }
    sprite->setScale(kAvatarScale);
    // One avatar at a time: a second Facebook login replaces the first picture.
    m_pnlInfo->removeChildByTag(kTagAvatar);
    m_pnlInfo->addChild(sprite, kZOrderAvatar, kTagAvatar);
}

// Undoes showAvatar and ends the Facebook mark. The picture's address stays until the next login
// overwrites it.
void FacebookLogin::logOut() {
    if (m_pnlInfo) m_pnlInfo->removeChildByTag(kTagAvatar);
    if (m_imgAvatar) m_imgAvatar->setVisible(true);
    m_bFacebook = false;
}
