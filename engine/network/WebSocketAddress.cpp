#include "engine/network/WebSocketAddress.h"

#include <algorithm>
#include <cctype>

namespace engine::ws {
namespace {

// The prefix must be lower case, since just the text is folded. The cast matters because
// std::tolower is undefined for negative char values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Bytes that would let the address change the request line or its headers.
bool holdsControlOrBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

}  // namespace

std::optional<Address> parseAddress(std::string_view url) {
    Address address;
    if (startsWithNoCase(url, "wss://")) {
        address.secure = true;
        url.remove_prefix(6);
    } else if (startsWithNoCase(url, "ws://")) {
        url.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    url = url.substr(0, url.find('#'));  // a fragment is never sent
    if (holdsControlOrBlank(url)) return std::nullopt;

    const size_t authorityEnd = std::min(url.find('/'), url.find('?'));
    const std::string_view authority = url.substr(0, authorityEnd);
    const std::string_view rest = authorityEnd == std::string_view::npos ? "" : url.substr(authorityEnd);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    if (authority.front() == '[') {
        const size_t close = authority.find(']');
        // A position of 1 means empty brackets, "[]".
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        // The first colon splits, so an IPv6 literal without brackets fails: "::1" leaves an empty
        // host.
        const size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty()) return std::nullopt;
    }
    if (authority.find(':') != std::string_view::npos && authority.back() != ']') {
        // The length and digit tests come before std::stoi, which would throw on empty or
        // oversized text.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535)
            return std::nullopt;
    }

    address.host = std::string(host);
    address.port = port.empty() ? (address.secure ? "443" : "80") : std::string(port);
    // Keeps brackets and port as written; a default port filled in above is not added.
    address.hostHeader = std::string(authority);
    // Built by appending: GCC 12 falsely flags `"/" + rest` and even `= "/"` here (-Wrestrict).
    if (rest.empty() || rest.front() == '?') address.target.push_back('/');
    // "?x=1" becomes "/?x=1", and an empty rest leaves "/".
    address.target.append(rest);
    return address;
}

}  // namespace engine::ws
