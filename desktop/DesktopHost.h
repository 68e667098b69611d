// The host of the bridge in the desktop program: it logs every message as one line (a value whose
// key suggests a secret shows as <hidden>) and carries out, the desktop way, the messages it knows.
// Messages that ask for a store or web page open it through engine::UrlOpener.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/host/BridgeBackend.h"

class DesktopHost : public engine::BridgeBackend {
public:
    // Makes the address a message asks to open from its values; empty when it names none.
    using LinkOf = std::function<std::string(const engine::BridgeValues& values)>;

    // `storeWebHost`: the app store's web address, for store links (a build setting).
    explicit DesktopHost(std::string storeWebHost);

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
    std::string m_storeWebHost;
    std::map<std::string, LinkOf> m_linkMessages;
};
