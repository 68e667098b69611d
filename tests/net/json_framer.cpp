#include "net/JsonFramer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The rule as written: after each frame, parse everything collected; deliver it when it parses.
class NaiveFramer {
public:
    std::optional<std::string> push(std::string_view frame) {
        m_buffer.append(frame);
        rapidjson::Document document;
        document.Parse(m_buffer.c_str());
        if (document.HasParseError()) return std::nullopt;
        std::string message = std::move(m_buffer);
        m_buffer.clear();
        return message;
    }
    const std::string& pending() const { return m_buffer; }

private:
    std::string m_buffer;
};

struct Outcome {
    std::vector<std::string> messages;
    std::vector<size_t> deliveredAfterFrame;
    std::string pending;
    bool operator==(const Outcome&) const = default;
};

template <class Framer>
Outcome run(const std::vector<std::string>& frames) {
    Framer framer;
    Outcome outcome;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (auto message = framer.push(frames[i])) {
            outcome.messages.emplace_back(*message);
            outcome.deliveredAfterFrame.push_back(i);
        }
    }
    outcome.pending = framer.pending();
    return outcome;
}

struct Case {
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> messages;  // what the rule delivers
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"split over two frames, delivered after the second",
         {"{\"C\":\"x\",\"M\":[{\"H\":\"h\",", "\"A\":[1]}]}"},
         {"{\"C\":\"x\",\"M\":[{\"H\":\"h\",\"A\":[1]}]}"}},
        {"a complete frame at once", {"{\"a\":1}", "[2]"}, {"{\"a\":1}", "[2]"}},
        {"braces inside strings do not matter",
         {"{\"t\":\"a{b\"}", "{\"t\":\"}\"", "}"},
         {"{\"t\":\"a{b\"}", "{\"t\":\"}\"}"}},
        {"an escaped quote split at the backslash",
         {"{\"t\":\"say \\", "\"hi\\\"\"}"},
         {"{\"t\":\"say \\\"hi\\\"\"}"}},
        {"a scalar grows until it parses", {"tr", "ue", "-", "1", "2"}, {"true", "-1", "2"}},
        {"blanks before the root stay with it", {"  \n", "{} ", " \t"}, {"  \n{} "}},
        {"only blanks never parse", {" ", "\r\n", ""}, {}},
        {"two texts in one frame never parse, and nothing after them", {"{}{}", "{}", "[1]"}, {}},
        {"garbage first holds everything back", {"x", "{}", "1"}, {}},
        {"a leading zero", {"0", "0", "1"}, {"0", "0", "1"}},
        {"a leading zero followed in the same frame", {"01", "2"}, {}},
        {"a number that needs more digits", {"1.", "5", "1e", "+", "7"}, {"1.5", "1e+7"}},
        {"an incomplete literal then a blank", {"nul ", "l"}, {}},
        {"a number too large for a double, then more digits", {"1e400", "0", " "}, {}},
        {"too large inside an array", {"[1e400", "]", " "}, {}},
        {"mismatched brackets", {"{]", "}"}, {}},
        {"a NUL ends the text for the parser", {"{}\0tail"s, "more", "[]"}, {"{}\0tail"s}},
        {"a NUL inside a string", {"\"a\0b\""s, "\""}, {}},
        {"a NUL before anything", {"\0"s, "{}"}, {}},
        {"a string root", {"\"abc", "def\"", "\"\\u00e9\""}, {"\"abcdef\"", "\"\\u00e9\""}},
        {"a control byte in a string", {"[\"a\x01\"]", "[]"}, {}},
        {"deep nesting across frames",
         {std::string(300, '['), std::string(300, ']')},
         {std::string(300, '[') + std::string(300, ']')}},
        {"empty frames between", {"", "{", "", "}", ""}, {"{}"}},
        {"a root scalar ended by a bracket", {"1[", "]"}, {}},
        {"byte-order-mark bytes are not skipped", {"\xef\xbb\xbf{}", "{}"}, {}},
        {"a stray continuation byte first", {"\xbf", "0"}, {}},
    };
    return table;
}

TEST(JsonFramer, DeliversWhenTheCollectedTextParses) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run<JsonFramer>(c.frames).messages, c.messages);
    }
}

TEST(JsonFramer, DeliversExactlyAsParsingEverythingAfterEveryFrame) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run<JsonFramer>(c.frames), run<NaiveFramer>(c.frames));
    }
    // Texts, valid or not, cut at random places and run back to back.
    const std::vector<std::string> pieces = {
        "{\"C\":\"d-1\",\"M\":[{\"H\":\"mini\",\"M\":\"update\",\"A\":[{\"x\":\"{\\\"y\\\"}\"}]}]}",
        "[1,2.5e3,-0,true,false,null,\"\\\\\"]",
        "{}",
        " ",
        "\n",
        "\"s\\\"t\"",
        "12",
        "-",
        "1e",
        "nul",
        "l",
        "x",
        "}",
        "]",
        "{",
        "[",
        "\"",
        "\\",
        ",",
        ":",
        "0",
        "01",
        "\0"s,
        "1e999",
        "{\"a\":[{\"b\":{}}]}",
    };
    std::mt19937 random(20240607);
    for (int round = 0; round < 3000; ++round) {
        std::string stream;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i)
            stream += pieces[random() % pieces.size()];
        std::vector<std::string> frames;
        for (size_t at = 0; at < stream.size();) {
            const size_t length = std::min<size_t>(stream.size() - at, random() % 5);
            frames.push_back(stream.substr(at, length));
            at += length;
        }
        const Outcome fast = run<JsonFramer>(frames);
        const Outcome naive = run<NaiveFramer>(frames);
        ASSERT_EQ(fast, naive) << ::testing::PrintToString(frames);
    }
}

// 1 MiB in 1024 frames: parsing everything after each frame would read about 512 MiB.
TEST(JsonFramer, AMessageInManyFramesCostsAboutAsMuchAsInOne) {
    std::string text = "{\"C\":\"B,0\",\"M\":[";
    for (int i = 0; text.size() < (1u << 20) - 64; ++i)
        text +=
            "{\"id\":" + std::to_string(i) + ",\"name\":\"p{" + std::to_string(i) + "}\",\"chips\":1000},";
    text.back() = ']';
    text += "}";
    const size_t step = (text.size() + 1023) / 1024;

    const auto timed = [&](size_t frameSize) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int attempt = 0; attempt < 3; ++attempt) {
            JsonFramer framer;
            std::vector<std::string> delivered;
            const auto start = std::chrono::steady_clock::now();
            for (size_t at = 0; at < text.size(); at += frameSize) {
                if (auto message = framer.push(std::string_view(text).substr(at, frameSize)))
                    delivered.emplace_back(*message);
            }
            best = std::min(best, std::chrono::steady_clock::now() - start);
            EXPECT_EQ(delivered, std::vector<std::string>{text});
        }
        return best;
    };
    const auto whole = timed(text.size());
    const auto split = timed(step);
    EXPECT_LT(split, whole * 4 + std::chrono::milliseconds(20))
        << "whole " << std::chrono::duration<double, std::milli>(whole).count() << " ms, split "
        << std::chrono::duration<double, std::milli>(split).count() << " ms";
}

}  // namespace
