// The asynchronous HTTP client: one worker thread runs every transfer over libcurl (HTTP/1.1,
// connections kept alive and reused) and each completion is posted to the MainQueue.
//
// A GET answered by a redirect (301, 302, 303, 307, 308 with a Location) follows it, up to
// kMostRedirects times, and the response is the last server's (status, header, body). A redirect
// is not followed from https to http, to anything but http or https, nor past the limit: the
// redirect is then the response, its error text saying why. The header lines are sent until a
// redirect leaves the first server's scheme, host and port. A POST is never redirected.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {

class HttpClient {
public:
    static constexpr int kDefaultTimeoutSeconds = 30;
    static constexpr int kMostRedirects = 5;

    // The process-wide client; the desktop and phone hosts shut it down at exit.
    static HttpClient& instance();

    HttpClient();
    ~HttpClient();  // shuts down
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread only, as every member below. The completion runs exactly once, at a later drain
    // of the MainQueue and never inside send(), unless shutdown() comes first. Starts the worker
    // when it is not running.
    void send(std::shared_ptr<HttpRequest> request);

    // Seconds to resolve, connect and finish the TLS handshake. Applies to requests sent afterwards.
    void setTimeoutForConnect(int seconds);
    int timeoutForConnect() const;

    // Seconds a connected transfer may go without a byte moving either way before it fails; not a
    // limit on how long the whole transfer takes. Applies to requests sent afterwards.
    void setTimeoutForRead(int seconds);
    int timeoutForRead() const;

    // PEM certificates to trust instead of the system store (a phone ships its own bundle; tests
    // trust their own server). Empty restores the system store. Certificate and host name are
    // verified either way. Applies to requests sent afterwards.
    void setTrustedCertificates(std::string pem);

    // Requests sent whose completion has not run yet.
    size_t inFlightCount() const;

    // Stops the worker: transfers in flight are aborted and no completion of a request sent
    // before the call ever runs. Safe to call twice; a later send() starts a fresh worker.
    void shutdown();

private:
    class Core;
    std::shared_ptr<Core> m_core;  // shared only so that posted completions can tell it is gone
};

}  // namespace engine
