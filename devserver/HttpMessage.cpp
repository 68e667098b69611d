/*
 * Builds replies and picks values out of request text: query strings, percent escapes and cookies.
 * The lookups return an empty string for a missing entry, so a caller that must tell missing from
 * empty needs another test, such as hasParam for the query.
 */
#include "devserver/HttpMessage.h"

namespace devserver {

// The match is exact and the stored names are lower-cased, so "Cookie" would find nothing.
std::string HttpRequest::header(const std::string& lowerName) const {
    const auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::param(const std::string& key) const {
    const auto found = query.find(key);
    return found == query.end() ? std::string() : found->second;
}

HttpReply HttpReply::json(std::string body, int status) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

HttpReply HttpReply::text(int status, std::string body) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = std::move(body);
    return reply;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // "%4a" becomes 4 * 16 + 10 = 74, the letter J. An escape cut short, such as "%4" at
            // the end, is copied unchanged.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> parseQuery(const std::string& query) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        // Decoding comes after the split, so an escaped "&" or "=" stays part of its key or value.
        // Without "=", the whole pair is the key.
        const std::string key = percentDecode(pair.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        // emplace does not overwrite: "a=1&&a=2&=x" leaves only a with 1, as pairs with an empty
        // key are skipped.
        if (!key.empty()) values.emplace(key, value);
        start = end + 1;
    }
    return values;
}

}  // namespace devserver

namespace devserver {

// Walks the pairs between semicolons and returns the first whose name matches, case included. The
// "=" must follow the name directly, so a search for "VSID" passes over "VSID2=x".
std::string cookieValue(const std::string& header, const std::string& name) {
    size_t start = 0;
    while (start <= header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(start, end - start);
        const size_t first = pair.find_first_not_of(" \t");
        pair = first == std::string::npos ? std::string() : pair.substr(first);
        if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 &&
            pair[name.size()] == '=') {
            std::string value = pair.substr(name.size() + 1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            return value;
        }
        // For the last pair this steps beyond the header's size, which ends the loop.
        start = end + 1;
    }
    return {};
}

}  // namespace devserver
