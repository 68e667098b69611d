// What HttpClient hands to a completion: the outcome of one request, and the request itself.
#pragma once

#include <memory>
#include <string>

#include "engine/network/HttpRequest.h"

namespace engine {

class HttpResponse {
public:
    explicit HttpResponse(std::shared_ptr<HttpRequest> request) : m_request(std::move(request)) {}

    const std::shared_ptr<HttpRequest>& request() const { return m_request; }

    // The transfer completed and the status is 2xx.
    bool succeeded() const { return m_succeeded; }
    void setSucceeded(bool succeeded) { m_succeeded = succeeded; }

    // 0 when no status line arrived (refused, timed out before the reply).
    long responseCode() const { return m_responseCode; }
    void setResponseCode(long code) { m_responseCode = code; }

    // The body bytes as received, also for an error status.
    const std::string& body() const { return m_body; }
    void setBody(std::string bytes) { m_body = std::move(bytes); }

    // Every header byte as received: the status line, each header line and the blank line that
    // ends the block, CRLFs kept. After redirects, the last answer's.
    const std::string& rawHeader() const { return m_rawHeader; }
    void setRawHeader(std::string bytes) { m_rawHeader = std::move(bytes); }

    // Why the request failed, for the log; empty on success.
    const std::string& errorText() const { return m_errorText; }
    void setErrorText(std::string text) { m_errorText = std::move(text); }

private:
    std::shared_ptr<HttpRequest> m_request;
    bool m_succeeded = false;
    long m_responseCode = 0;
    std::string m_body;
    std::string m_rawHeader;
    std::string m_errorText;
};

}  // namespace engine
