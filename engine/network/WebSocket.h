// A WebSocket client (RFC 6455) for ws:// and wss:// addresses. One worker thread does the I/O of
// every socket; open, message, close and error reach the delegate on the main thread, from the
// MainQueue. Main thread only, as every member below.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class WebSocket {
public:
    enum class State { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

    // Why a socket failed; the close callback always follows.
    enum class ErrorCode {
        ConnectionFailed = 1,  // the host did not resolve or refused the TCP connection
        TlsFailed = 2,         // the TLS handshake failed: certificate or host name not trusted
        HandshakeRefused = 3,  // the server answered the opening handshake without switching
        TimedOut = 4,          // no open within the handshake time-out
        ConnectionLost = 5,    // the connection broke without a close frame
        ProtocolError = 6,     // the peer broke the protocol, or sent a message over the size limit
    };

    // Close codes reported to the delegate.
    static constexpr int kNormalClosure = 1000;
    static constexpr int kNoStatusReceived = 1005;  // the peer's close frame carried no code
    static constexpr int kAbnormalClosure = 1006;   // the connection ended without a close frame

    static constexpr std::chrono::milliseconds kDefaultHandshakeTimeout{30000};
    static constexpr size_t kMaxMessageBytes = 16 * 1024 * 1024;

    // One whole message, fragments joined. The bytes are valid during the callback only.
    struct Message {
        std::string_view bytes;
        bool isBinary = false;
    };

    // Called on the main thread, and never once the socket has been destroyed. A callback may
    // destroy the socket (and its owner); it must not touch the socket afterwards. Order: at most
    // one onOpen, then messages, then at most one onClose, which is always the last; onError may
    // come before onClose.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket& socket) = 0;
        virtual void onMessage(WebSocket& socket, const Message& message) = 0;
        // `code` is the peer's close code, or kNoStatusReceived, or kAbnormalClosure.
        virtual void onClose(WebSocket& socket, int code) = 0;
        virtual void onError(WebSocket& socket, ErrorCode error) = 0;
    };

    WebSocket();
    ~WebSocket();  // closes the connection (normal close code when open); no callback afterwards
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts opening `url` (ws:// or wss://, no sub-protocol), sending "Cookie: " followed by
    // `cookie` in the opening handshake, blanks around it left out as HTTP ignores them (no line
    // when nothing is left). The delegate is held weakly:
    // once it is gone nothing is called. Returns false, and reports nothing, for a second init, an
    // address that is not a ws:// or wss:// address, or a cookie holding CR or LF.
    bool init(std::weak_ptr<Delegate> delegate, const std::string& url, const std::string& cookie = "");

    // Queues a text message; messages go out in the order sent. False (and dropped) unless open.
    bool send(std::string_view text);

    // Starts the closing handshake with kNormalClosure after the queued messages; before open it
    // abandons the attempt. Either way onClose follows.
    void close();

    State getReadyState() const;

    // Limit from init to open, for sockets started afterwards (tests shorten it).
    static void setHandshakeTimeout(std::chrono::milliseconds timeout);

    // PEM certificates to trust for wss:// instead of the system store (a phone ships its own
    // bundle; tests trust their own server); empty restores the system store. Certificate and host
    // name are verified either way. Applies to sockets started afterwards.
    static void setTrustedCertificates(std::string pem);

    // Stops the worker thread: every connection is dropped and no callback of a socket started
    // before the call ever runs; those sockets read Closed. Safe to call twice; a later init()
    // starts a fresh worker. The hosts call it at exit.
    static void shutdown();

private:
    class Impl;
    std::shared_ptr<Impl> m_impl;  // shared only so that posted deliveries can tell it is gone
};

}  // namespace engine
