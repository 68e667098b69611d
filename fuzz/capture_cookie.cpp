// Any reply header is safe to scan, and the captured cookie is a single-line piece of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/Encoding.h"
#include "net/SessionCookie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string headers(reinterpret_cast<const char*>(data), size);
    // A marker set before each run, so that a call that captures nothing can be told from one that
    // captures an empty cookie.
    const std::string kUnchanged = "\x01unchanged";
    g_strCookie = kUnchanged;
    captureCookie(headers);

    const size_t found = headers.size() > 10 ? headers.find("Set-Cookie:") : std::string::npos;
    if (found == std::string::npos) {
        if (g_strCookie != kUnchanged) std::abort();
        return 0;
    }
    // 11 is the length of "Set-Cookie:", so the value must start right after the first colon, any
    // leading blank included.
    if (headers.compare(found + 11, g_strCookie.size(), g_strCookie) != 0) std::abort();
    if (g_strCookie.find_first_of(";\r\n") != std::string::npos) std::abort();
    const size_t after = found + 11 + g_strCookie.size();
    // The value may stop only at a delimiter or the end: "Set-Cookie:a=1; Path=/" gives "a=1" and
    // after = 14, the semicolon.
    if (after < headers.size() && std::string(";\r\n").find(headers[after]) == std::string::npos)
        std::abort();
    return 0;
}
