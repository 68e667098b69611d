// HTTP/1.1 with keep-alive and WebSocket upgrade on 127.0.0.1, for every service of the dev server.
// Beast stays inside the .cpp; routes see HttpRequest and answer HttpReply.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "devserver/EventLoop.h"
#include "devserver/HttpMessage.h"
#include "devserver/WebSocketPeer.h"

namespace devserver {

class HttpServer {
public:
    static constexpr size_t kBodyLimit = 64 * 1024;  // larger bodies get 413
    static constexpr size_t kMessageLimit = 64 * 1024;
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

    // The state behind the listeners; declared here only so that the .cpp's sessions can name it.
    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace devserver
