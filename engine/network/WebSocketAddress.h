// The parts of a ws:// or wss:// address that the opening handshake needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::ws {

struct Address {
    bool secure = false;
    std::string host;        // without the brackets of an IPv6 literal
    std::string port;        // decimal
    std::string hostHeader;  // host as written, with ":port" when the address names one
    std::string target;      // path and query, at least "/"
};

// Nothing for an address that is not ws:// or wss://, names a user, or holds a byte that would
// change the request line or its headers.
std::optional<Address> parseAddress(std::string_view url);

}  // namespace engine::ws
