// The remote configuration as the home screen fetches and applies it: the channel of the build, the
// fetch from the primary configuration host, the cached copy when a fetch fails, the other host
// behind a retry dialog when there is no cached copy, and what the document's version of this
// channel asks for (the update prompt, the full lobby, the host SDK set-up and the jackpot polling).
// Owned by the home screen, over which its dialogs show and which receives the replies.
#pragma once

#include <memory>
#include <string>

#include "net/ProtocolNames.h"

namespace engine {
class HttpResponse;
}

class HomeLayer;

class RemoteConfig {
public:
    static constexpr const char* kConfigPath = protocol::kGameConfigPath;
    static constexpr int kConfigType = 0;
    static constexpr int kLastReducedVersion = 10;  // up to this one, top-ups are store purchases
    static constexpr int kFullVersion = 11;
    static constexpr int kFirstUpdateVersion = 12;

    explicit RemoteConfig(HomeLayer& screen) : m_screen(screen) {}
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // What the screen's build starts: the channel, then the fetch from the primary host.
    void start();
    // g_cpID := the "cp" entry of "cp.plist".
    void configCP();
    // Removes the retry dialog, fetches the configuration from the current host and shows the
    // waiting dialog.
    void loadInfoGame();
    void onConfigReply(std::shared_ptr<engine::HttpResponse> response);
    // Parses the document into g_rpDocumentInfo and applies it (portal, version, full lobby,
    // update prompt, host SDK set-up, jackpot polling). A text that does not parse applies nothing.
    void setGameInfo(const std::string& text);
    // Either button of the update prompt: the store page of the new release, then the end.
    void onOkUpdate();
    void onCloseUpdate();

    // This channel's "ver" of the configuration; 0 before one is applied.
    int getVersion() const { return m_nVersion; }
    // The host of the next configuration request.
    const std::string& getConfigHost() const { return m_szConfigHost; }

private:
    std::string configAddress() const;
    // Applies g_rpDocumentInfo, as setGameInfo does once the text parsed.
    void applyGameInfo();

    HomeLayer& m_screen;
    int m_nVersion = 0;
    // The configuration address format: the host the path and query are put after (the primary
    // configuration host's or the secondary's).
    std::string m_szConfigHost;
};
