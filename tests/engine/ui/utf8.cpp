/*
 * Runs sound and broken UTF-8 through the text helpers and compares the results with a table. The
 * text is sanitized first, and counting and cutting then work on the cleaned text, so those
 * expectations cover valid UTF-8 only. The unit is the code point, not the byte or the visible
 * letter.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/ui/Utf8.h"

namespace engine::ui {
namespace {

struct Utf8Case {
    std::string name;
    std::string text;
    std::string sanitized;
    size_t length;         // of the sanitized text
    std::string firstTwo;  // its first two code points
    std::string dropped;   // it without its last code point
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, CountsAndCutsWholeCodePoints) {
    const Utf8Case& c = GetParam();
    const std::string clean = utf8::sanitize(c.text);
    EXPECT_EQ(clean, c.sanitized);
    EXPECT_EQ(utf8::length(clean), c.length);
    EXPECT_EQ(utf8::prefix(clean, 2), c.firstTwo);
    EXPECT_EQ(utf8::dropLast(clean), c.dropped);
}

// Broken sequences vanish without a replacement mark: "ph" followed by a cut-off sequence becomes
// "ph", with length 2 and "p" after dropLast. A prefix longer than the text is the whole text, as
// with "x", and dropping from an empty text leaves it empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    ::testing::Values(Utf8Case{"Ascii", "abc", "abc", 3, "ab", "ab"},
                      Utf8Case{"Vietnamese", "Đăng nhập", "Đăng nhập", 9, "Đă", "Đăng nhậ"},
                      Utf8Case{"FourBytes", "a\xF0\x9F\x8E\xB2", "a\xF0\x9F\x8E\xB2", 2, "a\xF0\x9F\x8E\xB2",
                               "a"},
                      // A letter and a combining acute accent are two code points.
                      Utf8Case{"Decomposed", "a\xCC\x81", "a\xCC\x81", 2, "a\xCC\x81", "a"},
                      Utf8Case{"Empty", "", "", 0, "", ""},
                      Utf8Case{"StrayContinuation", "\x80x", "x", 1, "x", ""},
                      Utf8Case{"Truncated", "ph\xE1\xBA", "ph", 2, "ph", "p"},
                      Utf8Case{"Overlong", "\xC0\xAFok", "ok", 2, "ok", "o"},
                      Utf8Case{"Surrogate", "\xED\xA0\x80z", "z", 1, "z", ""},
                      Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80z", "z", 1, "z", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine::ui
