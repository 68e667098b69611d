// One HTTP request as the dev server's services see it, and the reply they give.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct HttpRequest {
    std::string method;                          // "GET", "POST", ...
    std::string target;                          // as on the request line
    std::string path;                            // target without the query
    std::map<std::string, std::string> query;    // percent-decoded; a repeated key keeps its first value
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    bool fromLoopback = false;
    uint16_t localPort = 0;  // the listener that took it

    std::string header(const std::string& lowerName) const;
    std::string param(const std::string& key) const;
    bool hasParam(const std::string& key) const { return query.count(key) != 0; }
};

struct HttpReply {
    enum class Fault { None, Drop };

    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    Fault fault = Fault::None;  // Drop: the connection is closed without an answer
    int delayMs = 0;            // the answer waits this long

    static HttpReply json(std::string body, int status = 200);
    static HttpReply text(int status, std::string body);
};

// %XX decoded, "+" read as a blank; malformed escapes are kept as they are.
std::string percentDecode(const std::string& text);
std::map<std::string, std::string> parseQuery(const std::string& query);

}  // namespace devserver

namespace devserver {
// The value of one cookie of a Cookie header ("a=1; VSID=x"), blanks around it dropped.
std::string cookieValue(const std::string& header, const std::string& name);
}  // namespace devserver
