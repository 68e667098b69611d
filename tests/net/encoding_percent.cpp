/*
 * Checks percentEncode from two sides: fixed texts with their exact encoding, and one string of
 * all 256 byte values that is decoded again by hand. The second test also rejects output
 * characters outside the unreserved set.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "net/Encoding.h"

namespace {

// A blank becomes %20 and not '+', and hex digits are upper case. Text is encoded per byte, not
// per character: "à" is two bytes in UTF-8 and becomes %C3%A0.
TEST(PercentEncode, KeepsUnreservedAndEncodesEverythingElse) {
    const std::string unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {unreserved, unreserved},
        {":/?#[]@", "%3A%2F%3F%23%5B%5D%40"},                  // RFC 3986 gen-delims
        {"!$&'()*+,;=", "%21%24%26%27%28%29%2A%2B%2C%3B%3D"},  // sub-delims
        {"a b%c\"<>\\^`{|}", "a%20b%25c%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"Tài Xỉu", "T%C3%A0i%20X%E1%BB%89u"},  // UTF-8, byte by byte
        {std::string("\0\x7f\x80\xff\r\n", 6), "%00%7F%80%FF%0D%0A"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(percentEncode(text), encoded) << text;
}

TEST(PercentEncode, EveryByteSurvivesAndOnlySafeCharactersAreEmitted) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string encoded = percentEncode(all);

    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%') {
            // Both hex digits must exist before substr and stoi use them: in a text of 9
            // characters the last valid '%' is at index 6.
            ASSERT_LE(i + 2, encoded.size() - 1);
            const std::string hex = encoded.substr(i + 1, 2);
            // Checked before stoi, which would throw on a non-hex pair; lower-case digits fail
            // here too.
            ASSERT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
            decoded += static_cast<char>(std::stoi(hex, nullptr, 16));
            // Skips the two digits; the loop's own increment skips the '%'.
            i += 2;
        } else {
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(encoded[i])) ||
                        std::string("-._~").find(encoded[i]) != std::string::npos)
                << encoded[i];
            decoded += encoded[i];
        }
    }
    EXPECT_EQ(decoded, all);
}

}  // namespace
