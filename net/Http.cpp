/*
 * Builds the header lines for each kind of request, hands the request to the engine's shared
 * client, and reads and logs the reply's text. The public request functions all end in the local
 * send, which fills one request object and queues it. The secrets mark travels on that request, so
 * getJson can find it again through the response and mask the log. The API key and the session
 * cookie are shared by the whole program and read when a request is built, so a change reaches
 * only later requests.
 */
#include "net/Http.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "net/SessionCookie.h"

namespace {

constexpr const char* kContentTypeLine = "Content-Type: application/json; charset=UTF-8";
constexpr const char* kApiKeyName = "X-Qorv-API-Key:";
constexpr const char* kRedacted = "***";

// The static is built on first use, so it is ready even during start-up. The reference lets
// setApiKey write to it.
std::string& apiKeyValue() {
    static std::string value = "1";
    return value;
}

// Every query value becomes "***"; the names stay, so the log still tells which request it was.
std::string addressForLog(const std::string& address, Http::Secrets secrets) {
    const size_t query = address.find('?');
    if (secrets == Http::Secrets::None || query == std::string::npos) return address;
    // "h/p?u=ann&t=5" becomes "h/p?u=***&t=***": each pass copies the "?" or "&" with the name and
    // its "=", then masks the value.
    std::string logged = address.substr(0, query);
    size_t at = query;
    while (at < address.size()) {
        const size_t equals = address.find('=', at);
        if (equals == std::string::npos) {
            logged += address.substr(at);
            break;
        }
        logged += address.substr(at, equals + 1 - at);
        logged += kRedacted;
        // The value runs to the next "&", so "=" characters inside it are masked too.
        at = address.find('&', equals);
        if (at == std::string::npos) break;
    }
    return logged;
}

std::string cookieLine() {
    return std::string("Cookie:") + " " + g_strCookie;
}

void send(Http::Completion completion, const std::string& address, const std::string& tag,
          engine::HttpRequest::Method method, std::vector<std::string> headerLines, const std::string& body,
          Http::Secrets secrets) {
    auto request = std::make_shared<engine::HttpRequest>();
    request->setUrl(address);
    request->setMethod(method);
    request->setHeaderLines(std::move(headerLines));
    request->setBody(body);
    request->setTag(tag);
    request->setCompletion(std::move(completion));
    request->setCarriesSecrets(secrets == Http::Secrets::Carried);

    engine::HttpClient& client = engine::HttpClient::instance();
    // The timeouts belong to the shared client, not to the request, so they are set before each
    // send.
    client.setTimeoutForConnect(Http::kTimeoutSeconds);
    client.setTimeoutForRead(Http::kTimeoutSeconds);
    client.send(std::move(request));
}

}  // namespace

void Http::httpGet(Completion completion, const std::string& address, const std::string& tag, Cookie cookie,
                   Secrets secrets) {
    // Only the logged copy is masked; the request gets the full address.
    engine::log("httpGet:%s", addressForLog(address, secrets).c_str());
    std::vector<std::string> lines = {kContentTypeLine, kApiKeyName + apiKeyValue()};
    if (cookie == Cookie::Sent) lines.push_back(cookieLine());
    send(std::move(completion), address, tag, engine::HttpRequest::Method::Get, std::move(lines), "",
         secrets);
}

void Http::httpGetWithoutApiKey(Completion completion, const std::string& address, const std::string& tag,
                                const std::string& cookie) {
    // The cookie is the caller's text; g_strCookie is not read here.
    std::vector<std::string> lines = {kContentTypeLine, std::string("Cookie: ") + cookie};
    send(std::move(completion), address, tag, engine::HttpRequest::Method::Get, std::move(lines), "",
         Secrets::None);
}

void Http::httpPost(Completion completion, const std::string& address, const std::string& tag, Cookie cookie,
                    const std::string& body, Secrets secrets) {
    if (body.empty()) return;
    engine::log("httpPost %s:%s", tag.c_str(), addressForLog(address, secrets).c_str());
    // A body with secrets is masked whole, so its member names do not appear either.
    engine::log("httpPost data:%s", secrets == Secrets::Carried ? kRedacted : body.c_str());
    std::vector<std::string> lines = {kContentTypeLine};
    if (cookie == Cookie::Sent) lines.push_back(cookieLine());
    send(std::move(completion), address, tag, engine::HttpRequest::Method::Post, std::move(lines), body,
         secrets);
}

std::string Http::getJson(const std::shared_ptr<engine::HttpResponse>& response) {
    if (!response) return "";
    std::string text = response->body();
    if (!text.empty()) {
        // The response may have no request; the tag is then logged as empty.
        const auto& request = response->request();
        const bool secret = request && request->carriesSecrets();
        engine::log("HttpRespone %s:%s", request ? request->tag().c_str() : "",
                    secret ? kRedacted : text.c_str());
    }
    // The caller gets the full text even when the log shows "***".
    return text;
}

void Http::setApiKey(std::string value) {
    apiKeyValue() = std::move(value);
}

const std::string& Http::apiKey() {
    // Refers to the live value, so a later setApiKey shows through a reference kept from here.
    return apiKeyValue();
}
