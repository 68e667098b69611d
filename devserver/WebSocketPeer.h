// The two sides of one WebSocket connection, as the hub server sees them: the peer it writes to and
// the listener the transport reports to. Both run on the event loop.
#pragma once

#include <memory>
#include <string>

namespace devserver {

class WebSocketPeer {
public:
    virtual ~WebSocketPeer() = default;
    // Queues a text frame; frames go out in order. Ignored once closed.
    virtual void send(std::string text) = 0;
    // Sends a close frame after the queued frames.
    virtual void close() = 0;
};

class WebSocketListener {
public:
    virtual ~WebSocketListener() = default;
    virtual void onOpen(std::shared_ptr<WebSocketPeer> peer) = 0;
    virtual void onText(const std::string& text) = 0;
    // Last call, once: after a close from either side or a broken connection.
    virtual void onClosed() = 0;
};

}  // namespace devserver
