#include "desktop/DesktopHost.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "app/BridgeNames.h"
#include "engine/base/Log.h"
#include "engine/host/Bridge.h"
#include "engine/host/UrlOpener.h"
#include "engine/network/HttpResponse.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "net/ProtocolNames.h"

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// "cardPin", "card_pin", "CARD-PIN" -> card, pin.
std::vector<std::string> wordsOf(const std::string& key) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(lowered(word));
        word.clear();
    };
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = key[i];
        if (!std::isalnum(c)) {
            flush();
            continue;
        }
        const bool startsWord =
            std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(key[i - 1]));
        if (startsWord) flush();
        word += static_cast<char>(c);
    }
    flush();
    return words;
}

}  // namespace

DesktopHost::DesktopHost(const BuildSettings& settings)
    : m_storeWebHost(settings.storeWebHost),
      m_facebookId(settings.facebookTestId),
      m_facebookAccessToken(settings.facebookTestAccessToken),
      m_facebookName(settings.facebookTestName),
      m_facebookAvatarUrl(settings.facebookTestAvatarUrl),
      m_devServerHost(settings.devServerHost),
      m_smsGateway(settings.smsGateway) {
    // The phone opens the store app at the package; here its web page stands in.
    addLinkMessage("openMarketLink", [this](const engine::BridgeValues& values) {
        const std::string& package = engine::valueOf(values, "call_string").text();
        return package.empty() ? std::string() : storeLink(package);
    });
    // The phone starts the app when it is installed and opens its page otherwise; no app is
    // installed on a desktop.
    addLinkMessage("openApp", [](const engine::BridgeValues& values) {
        return engine::valueOf(values, "marketLink").text();
    });
}

void DesktopHost::send(const std::string& message, const engine::BridgeValues& values) {
    engine::log("%s", describe(message, values).c_str());
    if (message == bridge::kLoginFacebook) return loginFacebook(values);
    if (message == bridge::kPaymenIAP) return purchase(values);
    if (message == bridge::kSendSMS) return sendSms(values);
    auto found = m_linkMessages.find(message);
    if (found == m_linkMessages.end()) return;
    const std::string link = found->second(values);
    if (!link.empty()) engine::UrlOpener::open(link);
}

void DesktopHost::loginFacebook(const engine::BridgeValues& values) const {
    std::string callback = engine::valueOf(values, bridge::kCall).text();
    if (callback.empty()) callback = bridge::kOnLoginFacebook;
    engine::BridgeValues answer;
    if (m_facebookId.empty()) {
        // The home screen reads an empty value as a login the player cancelled.
        engine::log("host: no Facebook test identity in the build settings; the login is cancelled");
    } else {
        answer = {{bridge::kAccountId, m_facebookId},
                  {bridge::kDisplayName, m_facebookName},
                  {bridge::kUrlAvatar, m_facebookAvatarUrl},
                  {bridge::kAccessToken, m_facebookAccessToken}};
    }
    // Posted: a phone answers after the message returns, and the screen is written for that.
    engine::Bridge::instance().post(std::move(callback), std::move(answer));
}

void DesktopHost::purchase(const engine::BridgeValues& values) const {
    // Every answer carries "success"; the home screen reads none of it, a test or a later screen may.
    const std::string& userName = engine::valueOf(values, bridge::kUserName).text();
    if (m_devServerHost.empty() || userName.empty()) {
        engine::log("host: %s", m_devServerHost.empty()
                                    ? "no development server in the build settings; the purchase fails"
                                    : "a purchase for nobody fails");
        engine::Bridge::instance().post(bridge::kOnIAPPayment, {{"success", false}});
        return;
    }
    const std::string address = m_devServerHost + protocol::kStorePurchasePath +
                                "?account=" + percentEncode(userName) +
                                "&amount=" + std::to_string(kStorePurchaseAmount);
    // Captures nothing of the host: the reply may come after the program replaced it.
    Http::httpGet(
        [](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
            const bool success = response && response->succeeded();
            if (!success)
                engine::log("host: the store purchase failed (%ld)",
                            response ? response->responseCode() : 0L);
            engine::Bridge::instance().call(bridge::kOnIAPPayment, {{"success", success}});
        },
        address, "storePurchase", Http::Cookie::None);
}

void DesktopHost::sendSms(const engine::BridgeValues& values) const {
    const std::string number = engine::valueOf(values, bridge::kPhoneNumer).text();
    const std::string text = engine::valueOf(values, bridge::kMsg).text();
    // Without a gateway the message's own log line is all there is of it.
    if (m_smsGateway.empty()) return;
    // Captures only the number: the reply may come after the program replaced the host.
    Http::httpGet(
        [number](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
            if (response && response->succeeded())
                engine::log("host: the SMS to %s was delivered", number.c_str());
            else
                engine::log("host: the SMS to %s was refused (%ld)", number.c_str(),
                            response ? response->responseCode() : 0L);
        },
        m_smsGateway + "?text=" + percentEncode(text), "sms", Http::Cookie::None);
}

void DesktopHost::addLinkMessage(const std::string& message, LinkOf link) {
    m_linkMessages[message] = std::move(link);
}

std::string DesktopHost::storeLink(const std::string& package) const {
    std::string base = m_storeWebHost;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/apps/details?id=" + percentEncode(package);
}

std::string DesktopHost::describe(const std::string& message, const engine::BridgeValues& values) {
    std::string line = "host: " + message + " {";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) line += ", ";
        first = false;
        line += key + ": " + (isSecretKey(key) ? std::string("<hidden>") : value.describe());
    }
    return line + "}";
}

bool DesktopHost::isSecretKey(const std::string& key) {
    // Stems long enough to stand for a secret wherever they appear, even run together
    // ("accesstoken", "nhapmatkhau").
    static constexpr std::array<std::string_view, 8> kStems = {
        "password", "passwd", "token", "secret", "cookie", "credential", "passcode", "matkhau"};
    // Short ones only as a word of their own, or "spin" and "passenger" would count.
    static constexpr std::array<std::string_view, 6> kWords = {"pin", "pwd", "pass", "otp", "auth", "mk"};
    const std::string flat = lowered(key);
    for (auto stem : kStems)
        if (flat.find(stem) != std::string::npos) return true;
    for (const auto& word : wordsOf(key))
        for (auto secret : kWords)
            if (word == secret) return true;
    return false;
}

std::string DesktopHost::describeLink(const std::string& url) {
    const size_t fragment = url.find('#');
    const std::string withoutFragment = url.substr(0, fragment);
    const size_t query = withoutFragment.find('?');
    std::string out = withoutFragment.substr(0, query);
    if (query != std::string::npos) {
        out += '?';
        size_t at = query + 1;
        while (true) {
            const size_t end = std::min(withoutFragment.find('&', at), withoutFragment.size());
            const std::string pair = withoutFragment.substr(at, end - at);
            const size_t equals = pair.find('=');
            const std::string key = pair.substr(0, equals);
            out += equals != std::string::npos && isSecretKey(key) ? key + "=<hidden>" : pair;
            if (end >= withoutFragment.size()) break;
            out += '&';
            at = end + 1;
        }
    }
    // An address's fragment may carry an access token (sign-in pages hand them back that way).
    if (fragment != std::string::npos) out += "#<hidden>";
    return out;
}
