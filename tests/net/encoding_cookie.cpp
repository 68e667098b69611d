/*
 * Runs captureCookie over raw header blocks and compares the global g_strCookie with the expected
 * value. The table covers where the value ends, which of two cookies counts, and headers that must
 * leave the global alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Encoding.h"
#include "net/SessionCookie.h"

namespace {

// The value starts right after the colon, so the usual blank stays in it: "Set-Cookie: SID=abc;
// path=/" gives " SID=abc". It ends at whichever comes first of semicolon, carriage return, line
// feed or end of text.
TEST(CaptureCookie, TakesTheFirstCookieUpToItsSemicolonOrLineEnd) {
    struct Case {
        const char* what;
        std::string headers;
        std::string cookie;  // g_strCookie afterwards; it was "old" before
    };
    const std::string status = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const std::vector<Case> cases = {
        {"attributes after ;", status + "Set-Cookie: SID=abc; path=/\r\n\r\n", " SID=abc"},
        {"no ; on its line, ; on a later one",
         status + "Set-Cookie: SID=abc\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", " SID=abc"},
        {"line feed only", "HTTP/1.1 200 OK\nSet-Cookie: SID=abc\nX-A: b;c\n", " SID=abc"},
        {"at the very end, no line end", status + "Set-Cookie: SID=xyz", " SID=xyz"},
        {"two cookies: the first", status + "Set-Cookie: A=1; path=/\r\nSet-Cookie: B=2; path=/\r\n", " A=1"},
        {"two cookies, the first without ;", status + "Set-Cookie: A=1\r\nSet-Cookie: B=2; path=/\r\n",
         " A=1"},
        {"padding in the value", status + "Set-Cookie: SID=ab==; HttpOnly\r\n", " SID=ab=="},
        {"no blank after the colon", status + "Set-Cookie:SID=abc;\r\n", "SID=abc"},
        {"empty cookie", status + "Set-Cookie:\r\nX-A: b\r\n", ""},
        {"eleven bytes, nothing after", "Set-Cookie:", ""},
        {"ten bytes", "Set-Cookie", "old"},
        {"short text", "HTTP/1.1", "old"},
        {"empty text", "", "old"},
        {"no Set-Cookie", status + "Content-Length: 2\r\n\r\n", "old"},
        {"name in another case", status + "set-cookie: SID=abc\r\n", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value that is neither empty nor expected from a header tells "left untouched" ("old")
        // from "set to an empty cookie" ("").
        g_strCookie = "old";
        captureCookie(c.headers);
        EXPECT_EQ(g_strCookie, c.cookie);
    }
    // The global outlives the test, so it is emptied for whatever runs next in the process.
    g_strCookie.clear();
}

}  // namespace
