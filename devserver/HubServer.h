// The server side of the classic hub protocol (1.x wire format) under one base path: negotiate,
// connect over WebSocket, start, ping, abort, keep-alive frames and invocations for its hubs. The
// session cookie names the player; a second connection of the same account ends the first.
// A server of the game hub or the chat binds each connection to the one hub of its connection data;
// the mini-game server lets one connection call every hub it has (the client's three mini games
// share one connection, opened by whichever game came first).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/EventLoop.h"
#include "devserver/HttpMessage.h"
#include "devserver/Hub.h"
#include "devserver/WebSocketPeer.h"

namespace devserver {

// A client's call of a hub method as read from its text: {"H":hub,"M":method,"A":[arguments],"I":id}.
struct HubInvocation {
    rapidjson::Document document;
    std::optional<std::string> hub, method;  // none when missing or not text
    std::string id;                          // text or integer on the wire; empty: no answer wanted
    // The "A" array; none when it is missing or no array.
    const rapidjson::Value* arguments() const;
};

// None when the text is no JSON object (such a text is ignored).
std::optional<HubInvocation> parseHubInvocation(std::string_view text);

class HubServer {
public:
    static constexpr std::chrono::seconds kKeepAlive{10};
    static constexpr int kTokenSeconds = 60;  // a negotiated token must be used this soon

    enum class Scope {
        OneHub,    // a connection calls the hub named in its connection data only
        EveryHub,  // a connection calls any hub of the server; server invocations are batched
    };

    // `accountOf` turns a request's session cookie into an account id (0: none or invalid).
    HubServer(EventLoop& loop, std::string basePath, std::function<int64_t(const HttpRequest&)> accountOf,
              Scope scope = Scope::OneHub);
    ~HubServer();

    void addHub(Hub& hub);
    const std::string& basePath() const { return m_basePath; }

    bool handles(const std::string& path) const;
    HttpReply handleHttp(const HttpRequest& request);
    std::shared_ptr<WebSocketListener> upgrade(const HttpRequest& request, HttpReply& refusal);

    // The frame answering invocation `id` with the hub's result.
    static std::string answerText(const std::string& id, const Hub::Result& result);

    // Every live connection that may call the hub.
    void forEach(const std::string& hubName, const std::function<void(HubConnection&)>& visit);
    size_t connectionCount() const { return m_connections.size(); }
    // Ends every connection (shutdown).
    void closeAll();

private:
    class Listener;
    struct Pending {
        std::string connectionId;
        int64_t accountId = 0;
        std::chrono::steady_clock::time_point expires;
    };

    Hub* findHub(const std::string& name) const;
    void onText(HubConnection& connection, const std::string& text);
    void onClosed(const std::shared_ptr<HubConnection>& connection);

    bool mayCall(const HubConnection& connection, const Hub& hub) const;

    std::string m_basePath;
    Scope m_scope;
    std::function<int64_t(const HttpRequest&)> m_accountOf;
    std::vector<Hub*> m_hubs;
    std::map<std::string, Pending> m_tokens;  // connection token -> who negotiated it
    std::map<std::string, std::shared_ptr<HubConnection>> m_connections;  // by connection id
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace devserver
