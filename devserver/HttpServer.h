// HTTP/1.1 with keep-alive and WebSocket upgrade on 127.0.0.1, for every service of the dev server.
// Beast stays inside the .cpp; routes see HttpRequest and answer HttpReply.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "devserver/EventLoop.h"
#include "devserver/HttpMessage.h"
#include "devserver/WebSocketPeer.h"

namespace devserver {

class HttpServer {
public:
    static constexpr size_t kBodyLimit = 64 * 1024;  // larger bodies get 413
    static constexpr size_t kMessageLimit = 64 * 1024;
    static constexpr size_t kHeaderLimit = 16 * 1024;  // request line and header fields together
    // The pause before a listener tries again after a failed accept (out of descriptors).
    static constexpr std::chrono::milliseconds kAcceptRetry{100};

    struct Routes {
        std::function<HttpReply(const HttpRequest&)> http;
        // A listener accepts the upgrade; none refuses it with `refusal`.
        std::function<std::shared_ptr<WebSocketListener>(const HttpRequest&, HttpReply& refusal)> upgrade;
    };

    HttpServer(EventLoop& loop, Routes routes);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port; throws when it is taken.
    uint16_t listen(uint16_t port);
    // Closes every listener and connection (the loop then runs dry).
    void close();

    // What a connection's first request comes to when `bytes` arrive `piece` bytes at a time, read
    // as a session reads it: the request once it is complete, or the status it is refused with
    // (400, 413, 414 or 431; the connection is closed after the answer), or neither when the bytes
    // end before the request does.
    struct Reading {
        std::optional<HttpRequest> request;
        bool upgrade = false;  // a WebSocket upgrade
        int refusal = 0;
    };
    static Reading readRequest(std::string_view bytes, size_t piece);

    // The state behind the listeners; declared here only so that the .cpp's sessions can name it.
    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace devserver
