// One HTTP request for HttpClient: what to send, how to label it and whom to tell when it ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest {
public:
    enum class Method { Get, Post };

    // Runs once on the main thread when the transfer ends, successfully or not.
    using Completion = std::function<void(HttpClient* client, std::shared_ptr<HttpResponse> response)>;

    void setUrl(std::string url) { m_url = std::move(url); }
    const std::string& url() const { return m_url; }

    void setMethod(Method method) { m_method = method; }
    Method method() const { return m_method; }

    // Complete lines ("Name: value", no line end), sent in this order and byte for byte, even a line
    // whose value is empty ("Cookie: "). A line holding CR or LF fails the request unsent.
    void setHeaderLines(std::vector<std::string> lines) { m_headerLines = std::move(lines); }
    const std::vector<std::string>& headerLines() const { return m_headerLines; }

    // Sent as is with a POST; a GET sends no body.
    void setBody(std::string bytes) { m_body = std::move(bytes); }
    const std::string& body() const { return m_body; }

    // The caller's label; it comes back with the response.
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& tag() const { return m_tag; }

    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    const Completion& completion() const { return m_completion; }

    // True when the query values, the body or the reply hold credentials, PINs or tokens, so that
    // whoever logs this request or its reply must leave them out.
    void setCarriesSecrets(bool carriesSecrets) { m_carriesSecrets = carriesSecrets; }
    bool carriesSecrets() const { return m_carriesSecrets; }

private:
    std::string m_url;
    Method m_method = Method::Get;
    std::vector<std::string> m_headerLines;
    std::string m_body;
    std::string m_tag;
    Completion m_completion;
    bool m_carriesSecrets = false;
};

}  // namespace engine
