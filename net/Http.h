// The system's HTTP helper: every request to the portal, the configuration, statistics and hub
// hosts goes through it, with the system's fixed header lines, the session cookie on demand and a
// tag that comes back with the reply.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/base/WeakSelf.h"
#include "engine/network/HttpRequest.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class Http {
public:
    // Runs once on the main thread when the transfer ends; screens bind it weakly to the handler of
    // that one request (completionFor), so that a reply for a removed screen does nothing.
    using Completion = engine::HttpRequest::Completion;

    // The completion that hands the reply to the screen's own handler of that one request while the
    // screen lives; the request does not keep it alive.
    template <class Screen>
    static Completion completionFor(Screen& screen,
                                    void (Screen::*handler)(std::shared_ptr<engine::HttpResponse> response)) {
        return [weak = engine::weakSelf(screen), handler](engine::HttpClient*,
                                                          std::shared_ptr<engine::HttpResponse> response) {
            if (auto self = weak.lock()) ((*self).*handler)(std::move(response));
        };
    }

    // Carried: the address's query values, the body and the reply hold passwords, credential
    // tokens, card PINs or access tokens, and are logged as "***".
    enum class Secrets { None, Carried };

    // Sent: the request carries "Cookie: " and the session cookie as it is when it is queued.
    enum class Cookie { None, Sent };

    static constexpr int kTimeoutSeconds = 30;

    // Logs "httpGet:%s" and queues a GET with the content-type line, the API-key line and, when
    // asked, the cookie line (even with an empty cookie).
    static void httpGet(Completion completion, const std::string& address, const std::string& tag,
                        Cookie cookie, Secrets secrets = Secrets::None);

    // Logs "httpPost %s:%s" (tag, address) and "httpPost data:%s", then queues a POST of the body
    // with the content-type line and, when asked, the cookie line. An empty body does nothing at
    // all: no log, no request, and the completion never runs.
    static void httpPost(Completion completion, const std::string& address, const std::string& tag,
                         Cookie cookie, const std::string& body, Secrets secrets = Secrets::None);

    // Queues a GET with exactly the content-type line and "Cookie: " followed by `cookie`, and no
    // API-key line (the hub's negotiation); nothing is logged.
    static void httpGetWithoutApiKey(Completion completion, const std::string& address,
                                     const std::string& tag, const std::string& cookie);

    // The body as text, empty for an absent response; a text that is not empty is logged as
    // "HttpRespone %s:%s" (tag, text). The reply to a request that carries secrets is logged as
    // "***" whole: the portal's replies to those requests may echo what was sent.
    static std::string getJson(const std::shared_ptr<engine::HttpResponse>& response);

    // The one-character API key of the build settings, sent on every GET. Start-up sets it.
    static void setApiKey(std::string value);
    static const std::string& apiKey();
};
