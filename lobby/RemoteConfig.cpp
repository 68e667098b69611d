/*
 * Gets the remote configuration for the home screen and puts it to use. The channel id is read
 * first, then the request goes out; its reply comes back through HomeLayer to onConfigReply, which
 * applies the fresh text, else the stored copy, else offers a retry. Both texts end in
 * applyGameInfo, which reads the document config::load has just taken in, so a load must have
 * succeeded before it runs.
 */
#include "lobby/RemoteConfig.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/BuildSettings.h"
#include "app/EndApplication.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "app/StoredKeys.h"
#include "engine/storage/StoredSettings.h"
#include "lobby/ChannelFile.h"
#include "lobby/HomeLayer.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "ui/DialogLayer.h"

namespace {

constexpr const char* kRequestGetInfo = "getInfo";
constexpr const char* kMessageRetryConfig = "Kết nối đến máy chủ không thành công. Bạn muốn thử lại không?";
constexpr const char* kMessageUpdate = "Vantor đã có phiên bản mới.\nVui lòng cập nhật!";
constexpr const char* kTitleUpdate = "Vantor";

}  // namespace

void RemoteConfig::start() {
    configCP();
    m_szConfigHost = buildSettings().configHostPrimary;
    loadInfoGame();
}

void RemoteConfig::configCP() {
    g_cpID = channelfile::readChannelId();
}

std::string RemoteConfig::configAddress() const {
    // Put together rather than printf-formatted: the host is a setting, not a format.
    return m_szConfigHost + kConfigPath + "?type=" + std::to_string(kConfigType) +
           "&game=" + percentEncode(protocol::kProductId);
}

void RemoteConfig::loadInfoGame() {
    m_screen.removeChildByTag(kTagDialog);
    Http::httpGet(Http::completionFor(m_screen, &HomeLayer::onConfigReply), configAddress(), kRequestGetInfo,
                  Http::Cookie::None);
    addLoading(m_screen);
}

void RemoteConfig::onConfigReply(std::shared_ptr<engine::HttpResponse> response) {
    const auto reply = m_screen.receive(response);
    if (!reply) return;
    const auto& [text, success] = *reply;
    if (success) {
        // Parsed once: the document that parsed is both the one applied and the one kept.
        if (!config::load(text)) return;
        // Stored only after load has accepted it, so a text that does not parse never replaces the
        // copy kept from before.
        engine::StoredSettings::instance().setString(stored::kInfoGame, text);
        applyGameInfo();
        return;
    }
    const std::string cached = engine::StoredSettings::instance().getString(stored::kInfoGame);
    if (!cached.empty()) {
        setGameInfo(cached);
        return;
    }
    const BuildSettings& settings = buildSettings();
    // The host is switched before the dialog shows, so a retry already goes to the other one: the
    // secondary after the primary, then the primary again.
    m_szConfigHost = m_szConfigHost != settings.configHostPrimary ? settings.configHostPrimary
                                                                  : settings.configHostSecondary;
    // The dialog's action is the screen's, which hands it back here.
    m_screen.addChild(DialogLayer::createDialogConfirm<HomeLayer>(
                          &m_screen, nullptr, &HomeLayer::loadInfoGame, kMessageRetryConfig, ""),
                      kZOrderDialog, kTagDialog);
}

void RemoteConfig::setGameInfo(const std::string& text) {
    if (config::load(text)) applyGameInfo();
}

void RemoteConfig::applyGameInfo() {
    g_szPortal = config::text({"portal"});
    g_szUrlCaptcha = g_szPortal + config::text({"captcha"});

    const int64_t version = config::channelNumber("ver");
    // A number beyond the range of int is held at the nearest limit instead of wrapping:
    // 5000000000 becomes 2147483647 and still asks for the update.
    m_nVersion = static_cast<int>(std::clamp<int64_t>(version, INT32_MIN, INT32_MAX));
    // The return leaves the SDK set-up and the jackpot polling unstarted, because both buttons of
    // this prompt lead to onOkUpdate, which ends the application.
    if (m_nVersion >= kFirstUpdateVersion) {
        m_screen.addChild(
            DialogLayer::createDialogConfirm<HomeLayer>(&m_screen, &HomeLayer::onOkUpdate,
                                                        &HomeLayer::onOkUpdate, kMessageUpdate, kTitleUpdate),
            kZOrderDialog, kTagDialog);
        return;
    }
    if (m_nVersion == kFullVersion) {
        g_bNewVersion = true;
        m_screen.showFullLobby();
    }
    sendInitSDKInfo(config::channelText("fbId"), config::channelText("idGA"));
    m_screen.updateJackpot(0);
}

void RemoteConfig::onOkUpdate() {
    const std::string market = config::channelText("market");
    // The store link goes out before the application ends; a channel without one just ends.
    if (!market.empty()) sendOpenMarketLink(market);
    onCloseUpdate();
}

void RemoteConfig::onCloseUpdate() {
    endApplication();
}
