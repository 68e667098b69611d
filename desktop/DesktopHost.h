// The host of the bridge in the desktop program: it logs every message as one line (a value whose
// key suggests a secret shows as <hidden>) and carries out, the desktop way, the messages it knows.
// Messages that ask for a store or web page open it through engine::UrlOpener. The Facebook login
// is answered with the build settings' test identity, and a store purchase is booked by the
// development server; both answers come back through the bridge's callbacks, on the main thread,
// after the message returns, as a phone's would. A premium SMS goes, as the phone would send it,
// to the gateway address of the build settings (the development server's SMS number), which
// credits the account its text names; nothing comes back to the game.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/BuildSettings.h"
#include "engine/host/BridgeBackend.h"

class DesktopHost : public engine::BridgeBackend {
public:
    // Makes the address a message asks to open from its values; empty when it names none.
    using LinkOf = std::function<std::string(const engine::BridgeValues& values)>;

    // What one store purchase brings in: the desktop has no store offering packages to choose from.
    static constexpr int64_t kStorePurchaseAmount = 20000;

    // Takes the store's web address, the Facebook test identity and the development server's
    // address from the build settings.
    explicit DesktopHost(const BuildSettings& settings);

    void send(const std::string& message, const engine::BridgeValues& values) override;

    // Teaches the host a message that opens a page: "openApp" and "openMarketLink" are known.
    void addLinkMessage(const std::string& message, LinkOf link);

    // The store page of an app package: STORE/apps/details?id=PACKAGE.
    std::string storeLink(const std::string& package) const;

    // The log line of a message: `host: NAME {key: value, ...}`, secrets hidden.
    static std::string describe(const std::string& message, const engine::BridgeValues& values);
    // Whether a value's key names a password, token, PIN or the like.
    static bool isSecretKey(const std::string& key);
    // A web address for the log: the values of secret query keys, and any fragment, hidden.
    static std::string describeLink(const std::string& url);

private:
    void loginFacebook(const engine::BridgeValues& values) const;
    void purchase(const engine::BridgeValues& values) const;
    void sendSms(const engine::BridgeValues& values) const;

    std::string m_storeWebHost;
    std::string m_facebookId;
    std::string m_facebookAccessToken;
    std::string m_facebookName;
    std::string m_facebookAvatarUrl;
    std::string m_devServerHost;
    std::string m_smsGateway;
    std::map<std::string, LinkOf> m_linkMessages;
};
