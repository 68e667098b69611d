// The client of the game and chat hubs (a SignalR 1.x hub protocol over WebSocket): it negotiates a
// connection token over HTTP, opens the WebSocket, sends invocations of hub methods, and delivers
// every complete message received, and its own connection changes, as the custom event named at
// construction, each parsed once and carried parsed (HubMessage) beside its text. There is no
// reconnection: the owner reacts to "closed". Main thread only.
//
// It must live in a std::shared_ptr (std::make_shared): the negotiation, the socket and the ping
// timer hold it weakly, so that nothing reaches it once its owner lets it go.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/network/NetworkActivity.h"
#include "engine/network/WebSocket.h"
#include "net/BraceFramer.h"

namespace engine {
class HttpResponse;
}
class HubMessage;

class SignalRClient : public engine::WebSocket::Delegate, public std::enable_shared_from_this<SignalRClient> {
public:
    static constexpr double kPingIntervalSeconds = 10;

    // The connect address is the negotiate address with every "http" replaced by "ws", then every
    // "/negotiate" by "/connect".
    SignalRClient(std::string negotiateAddress, std::string hubName, std::string eventName);
    ~SignalRClient() override;  // closes the socket
    SignalRClient(const SignalRClient&) = delete;
    SignalRClient& operator=(const SignalRClient&) = delete;

    // Keeps the cookie for the negotiation and the handshake, and sends the negotiation; the socket
    // opens from its completion. A failed negotiation ends everything silently.
    void connect(const std::string& cookie);

    // Invokes `method` with the argument list printf-style from `format` and the values, inserted
    // as it comes out (callers write valid JSON). Goes out only on an open socket; the invocation
    // number advances either way. Until the hub's reply carrying its number arrives (the server
    // sends the call's results before it), the invocation counts as network work in flight, so
    // that virtual time waits for it as it waits for an HTTP reply; pings do not count. Returns the
    // invocation's number, the "I" of the hub's reply to it.
    int send(const std::string& method, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Asks the socket to close, if there is one.
    void close();

    // Invokes "PingPong" with no arguments; the client does it every 10 s while connected.
    void pingPong();

    const std::string& getConnectAddress() const { return m_connectAddress; }
    bool isConnected() const { return m_connected; }

    // engine::WebSocket::Delegate
    void onOpen(engine::WebSocket& socket) override;
    void onMessage(engine::WebSocket& socket, const engine::WebSocket::Message& message) override;
    void onClose(engine::WebSocket& socket, int code) override;
    void onError(engine::WebSocket& socket, engine::WebSocket::ErrorCode error) override;

private:
    void onNegotiated(const std::shared_ptr<engine::HttpResponse>& response);
    // Every message received: its reply number noted, then the message delivered.
    void receive(const HubMessage& message);
    // Takes a reply's "I" off the invocations awaiting one.
    void noteReply(const HubMessage& message);
    // The event: the message's text, and the parsed message beside it for every listener.
    void dispatch(const HubMessage& message) const;
    // The client's own message about its connection, written as the hub writes a call of `method`.
    void dispatchState(const char* method, const std::string& argument) const;

    const std::string m_negotiateAddress;
    const std::string m_connectAddress;
    const std::string m_hubName;
    const std::string m_eventName;
    std::string m_cookie;
    std::string m_connectionToken;  // percent-encoded
    bool m_connected = false;

    int m_invocationCounter = 0;
    BraceFramer m_framer;
    std::set<int> m_awaitingReply;
    engine::NetworkActivity::Registration m_activity;

    std::unique_ptr<engine::WebSocket> m_socket;
};
