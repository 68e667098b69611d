// The mini games' shared hub connection: it negotiates over HTTP, opens the WebSocket with the hub
// address scheme, sends invocation texts the caller builds, and delivers every complete message
// received, and its own connection-state messages, as the custom event the creator names, each
// parsed once and carried parsed (HubMessage) beside its text. A message is complete when the
// collected text parses as JSON. Main thread only.
//
// It must live in a std::shared_ptr (std::make_shared): the negotiation and the socket hold it
// weakly, so that nothing reaches it once its owner lets it go.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/network/WebSocket.h"
#include "net/JsonFramer.h"

namespace engine {
class HttpResponse;
}

class CWebSocketConnection : public engine::WebSocket::Delegate,
                             public std::enable_shared_from_this<CWebSocketConnection> {
public:
    CWebSocketConnection() = default;
    ~CWebSocketConnection() override;  // closes the socket
    CWebSocketConnection(const CWebSocketConnection&) = delete;
    CWebSocketConnection& operator=(const CWebSocketConnection&) = delete;

    // Keeps the first three; with a negotiate address, also sends the negotiation, whose success
    // opens the socket. `connectAddress` is the service's WebSocket address without a query.
    void connect(const std::string& connectAddress, const std::string& eventName, const std::string& hubName,
                 const std::string& negotiateAddress);

    // Opens a new socket with the session cookie as it is now, replacing any earlier one.
    void wsConnect();

    // Sends the text as one text message, only while the socket is open.
    void send(const std::string& text);

    // The socket's ready state: 0 connecting, 1 open, 2 closing, 3 closed; 0 without a socket.
    int getState() const;

    // Asks the socket to close, if there is one.
    void close();

    // engine::WebSocket::Delegate
    void onOpen(engine::WebSocket& socket) override;
    void onMessage(engine::WebSocket& socket, const engine::WebSocket::Message& message) override;
    void onClose(engine::WebSocket& socket, int code) override;
    void onError(engine::WebSocket& socket, engine::WebSocket::ErrorCode error) override;

private:
    void onNegotiated(const std::shared_ptr<engine::HttpResponse>& response);
    // The event: the text, and the text parsed beside it for every listener.
    void dispatch(std::string_view text) const;
    std::string stateMessage(const char* method, const std::string& argument) const;

    std::unique_ptr<engine::WebSocket> m_socket;
    JsonFramer m_framer;
    std::string m_eventName;
    std::string m_hubName;
    std::string m_connectAddress;
    std::string m_connectionToken;  // percent-encoded
};
