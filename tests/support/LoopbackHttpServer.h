// A small HTTP/1.1 server on 127.0.0.1 for tests: it records every request exactly as received and
// answers each route with whatever the test asks, including nothing at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string target;                    // as on the request line, query included
    std::string rawHeader;                 // request line, header lines and the blank line, CRLFs kept
    std::vector<std::string> headerLines;  // each header line without its CRLF, in order
    std::string body;
    int connection = 0;  // 1 for the first connection accepted, 2 for the next, ...
};

struct CannedResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added when absent
    std::string body;
    std::string raw;           // when not empty, written byte for byte instead of the fields above
    bool neverAnswer = false;  // the connection stays open and silent until the peer or stop() ends it
    bool closeAfter = false;   // close the connection once the answer is written
    // When not zero, the body goes out one byte at a time with this pause before each byte.
    std::chrono::milliseconds pauseBetweenBodyBytes{0};

    static CannedResponse text(int status, std::string body);
    static CannedResponse rawBytes(std::string bytes);
    static CannedResponse silence();
};

class LoopbackHttpServer {
public:
    using Handler = std::function<CannedResponse(const RecordedRequest& request)>;
    enum class Transport { Plain, Tls };

    LoopbackHttpServer();
    ~LoopbackHttpServer();  // stops
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Listens on an ephemeral port of 127.0.0.1. Tls serves a fresh self-signed certificate for the
    // host name "localhost" (see certificatePem()).
    void start(Transport transport = Transport::Plain);

    // Closes the listener and every connection, then waits for the server thread. Safe to repeat.
    void stop();

    uint16_t port() const;

    // "http://127.0.0.1:PORT" followed by the path; "https://localhost:PORT..." with Tls.
    std::string url(const std::string& path) const;

    // The PEM of the Tls certificate, for the client to trust.
    const std::string& certificatePem() const;

    // Answers requests whose target, query left out, is the path. Others get a 404.
    // Handlers run on the server thread.
    void route(std::string path, Handler handler);

    // A copy of every request received so far, in arrival order.
    std::vector<RecordedRequest> requests() const;

    // True once at least `count` requests have arrived; false when the time ran out first.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace testsupport
