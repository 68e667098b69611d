/*
 * Checks a framer that collects pushed frames until the collected text parses as JSON, then
 * delivers that text whole and starts again. Two helpers carry the tests: run() collects what a
 * list of frames yields, for comparison with written-out results, and followsTheRule() compares
 * the framer after each frame with a plain rapidjson parse of everything collected so far. The
 * first pins exact results, the second also covers random streams. Both take a size limit, past
 * which an unfinished text is dropped, and the last test bounds the time spent on a message cut
 * into many frames.
 */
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

// No later frame can make the collected text parse: the parse already fails before its end, or
// the text holds a NUL (which ends it for the parser whatever follows) and fails.
bool cannotParseWhateverFollows(const std::string& text) {
    rapidjson::Document document;
    // Parsing from c_str() stops at the first NUL, so {} followed by a NUL and other bytes counts
    // as {}.
    document.Parse(text.c_str());
    // An error at the very end means the text merely ran out: {"a":1 fails at offset 6 of 6 and
    // may still be completed. The text x fails at offset 0 of 1, and no later byte can mend that.
    return document.HasParseError() &&
           (text.find('\0') != std::string::npos || document.GetErrorOffset() < text.size());
}

// The rule as written, run beside the framer: after each frame, parse everything collected since
// the last delivery; when it parses, the framer delivers exactly it. The framer gives the text up
// only when no later frame could make it parse, or when it is unfinished past the limit (it may
// notice later than the parse does, never wrongly), and then starts afresh.
::testing::AssertionResult followsTheRule(const std::vector<std::string>& frames,
                                          size_t limit = JsonFramer::kDefaultLimit) {
    JsonFramer framer(limit);
    std::string collected;
    for (size_t i = 0; i < frames.size(); ++i) {
        collected += frames[i];
        const auto message = framer.push(frames[i]);
        // Captures by reference, so it reports the frame and the collected text as they are when a
        // check fails. PrintToString keeps NULs and other unprintable bytes visible.
        const auto fail = [&] {
            return ::testing::AssertionFailure()
                   << "after frame " << i << " of " << ::testing::PrintToString(frames) << ", collected "
                   << ::testing::PrintToString(collected) << ": ";
        };
        rapidjson::Document document;
        document.Parse(collected.c_str());
        if (!document.HasParseError()) {
            // The delivered text must be everything collected, with its blanks and any bytes
            // behind a NUL. The empty case is tested first because dereferencing an empty result
            // is not allowed.
            if (!message || *message != collected) return fail() << "not delivered";
            collected.clear();
            continue;
        }
        if (message) return fail() << "delivered " << ::testing::PrintToString(std::string(*message));
        // In this switch, continue moves on to the next frame with the text still collected, while
        // break falls through to the checks on a text that was given up.
        switch (framer.gaveUp()) {
            case JsonFramer::GaveUp::Nothing:
                // Passes even when the text can no longer parse, since the framer may notice late.
                // It must then still hold every collected byte.
                if (framer.pending() != collected) return fail() << "pending " << framer.pending();
                continue;
            case JsonFramer::GaveUp::Invalid:
                if (!cannotParseWhateverFollows(collected)) return fail() << "given up though it may parse";
                break;
            case JsonFramer::GaveUp::TooLong:
                // Being past the limit permits giving up but does not demand it here; the limit
                // test below pins the exact frame.
                if (collected.size() <= limit) return fail() << "given up within the limit";
                break;
        }
        // The count includes the frame that caused the giving up, not just what was pending before
        // it.
        if (framer.gaveUpBytes() != collected.size()) return fail() << "gave up " << framer.gaveUpBytes();
        if (!framer.pending().empty()) return fail() << "kept " << framer.pending();
        collected.clear();
    }
    return ::testing::AssertionSuccess();
}

struct Outcome {
    std::vector<std::string> messages;
    std::string pending;
};

// Feeds one fresh framer and copies each message before the next push, so the result stays valid
// after the framer is gone.
Outcome run(const std::vector<std::string>& frames, size_t limit = JsonFramer::kDefaultLimit) {
    JsonFramer framer(limit);
    Outcome outcome;
    for (const std::string& frame : frames) {
        if (auto message = framer.push(frame)) outcome.messages.emplace_back(*message);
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
    // Built once, on the first call, and shared by two tests. The cut between frames matters: 0,
    // 0, 1 in separate frames are three messages, because each parses at once, while 01 in one
    // frame fails at its second byte and is dropped.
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
        {"two texts in one frame are given up and the next frame starts afresh",
         {"{}{}", "{}", "[1]"},
         {"{}", "[1]"}},
        {"garbage is given up", {"x", "{}", "1"}, {"{}", "1"}},
        {"a text that turns bad later is given up with its frame", {"{\"a\":1", "}x{}", "{}"}, {"{}"}},
        {"a leading zero", {"0", "0", "1"}, {"0", "0", "1"}},
        {"a leading zero followed in the same frame", {"01", "2"}, {"2"}},
        {"a number that needs more digits", {"1.", "5", "1e", "+", "7"}, {"1.5", "1e+7"}},
        {"an incomplete literal then a blank", {"nul ", "l"}, {}},
        {"a number too large for a double, then more digits", {"1e400", "0", " "}, {}},
        {"too large inside an array", {"[1e400", "]", " "}, {}},
        {"mismatched brackets", {"{]", "}"}, {}},
        {"a NUL ends the text for the parser", {"{}\0tail"s, "more", "[]"}, {"{}\0tail"s, "[]"}},
        {"a NUL inside a string", {"\"a\0b\""s, "\""}, {}},
        {"a NUL before anything", {"\0"s, "{}"}, {"{}"}},
        {"a string root", {"\"abc", "def\"", "\"\\u00e9\""}, {"\"abcdef\"", "\"\\u00e9\""}},
        {"a control byte in a string", {"[\"a\x01\"]", "[]"}, {"[]"}},
        {"deep nesting across frames",
         {std::string(300, '['), std::string(300, ']')},
         {std::string(300, '[') + std::string(300, ']')}},
        {"empty frames between", {"", "{", "", "}", ""}, {"{}"}},
        {"a root scalar ended by a bracket", {"1[", "]"}, {}},
        {"byte-order-mark bytes are not skipped", {"\xef\xbb\xbf{}", "{}"}, {"{}"}},
        {"a stray continuation byte first", {"\xbf", "0"}, {"0"}},
    };
    return table;
}

TEST(JsonFramer, DeliversWhenTheCollectedTextParses) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.frames).messages, c.messages);
    }
}

TEST(JsonFramer, DeliversAndGivesUpAsParsingEverythingAfterEveryFrameWould) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(followsTheRule(c.frames));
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
    // A fixed seed gives the same streams on each run, so a failing round can be repeated.
    std::mt19937 random(20240607);
    for (int round = 0; round < 3000; ++round) {
        std::string stream;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i)
            stream += pieces[random() % pieces.size()];
        std::vector<std::string> frames;
        for (size_t at = 0; at < stream.size();) {
            // The length is 0 to 4, so empty frames occur too; they leave the position unchanged
            // and the loop simply draws again.
            const size_t length = std::min<size_t>(stream.size() - at, random() % 5);
            frames.push_back(stream.substr(at, length));
            at += length;
        }
        // Every third round with a limit small enough to be reached.
        ASSERT_TRUE(followsTheRule(frames, round % 3 == 0 ? 4 + random() % 24 : JsonFramer::kDefaultLimit));
    }
}

TEST(JsonFramer, GivesUpATextStillUnfinishedPastTheLimitAndStartsAfresh) {
    const size_t limit = 16;
    const std::string x14(14, 'x');
    struct LimitCase {
        const char* name;
        std::vector<std::string> frames;
        std::vector<std::string> messages;
        std::string pending;
    };
    // The opening [" and 14 letters make exactly 16 bytes, which is still kept; the 17th byte gets
    // the text dropped. Completeness goes before length: 16 bytes followed by xx"] make 20, yet
    // they are delivered because the text parses with that frame.
    const std::vector<LimitCase> cases = {
        {"up to the limit is kept", {"[\"", x14}, {}, "[\"" + x14},
        {"one byte more is given up, and the next text is delivered", {"[\"", x14, "x", "{}"}, {"{}"}, ""},
        {"a longer frame that parses by itself is delivered",
         {"[\"" + x14 + x14 + "\"]"},
         {"[\"" + x14 + x14 + "\"]"},
         ""},
        {"a text that ends in the frame crossing the limit is delivered",
         {"[\"" + x14, "xx\"]"},
         {"[\"" + x14 + "xx\"]"},
         ""},
        {"blanks only are given up too", {std::string(10, ' '), std::string(10, ' '), "1"}, {"1"}, ""},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.frames, limit);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(outcome.pending, c.pending);
        EXPECT_TRUE(followsTheRule(c.frames, limit));
    }

    // A string that never closes no longer holds the memory and every later message.
    JsonFramer framer(limit);
    framer.push("{\"t\":\"");
    EXPECT_EQ(framer.gaveUp(), JsonFramer::GaveUp::Nothing);
    // The first push left 6 bytes pending and these 11 make 17, one over the limit. All 17 are
    // dropped, so the next push starts with an empty text.
    framer.push("abcdefghijk");
    EXPECT_EQ(framer.gaveUp(), JsonFramer::GaveUp::TooLong);
    EXPECT_EQ(framer.gaveUpBytes(), 16u + 1);
    EXPECT_EQ(framer.pending(), "");
    EXPECT_EQ(framer.push("{}").value_or("none"), "{}");
}

// 1 MiB in 1024 frames: parsing everything after each frame would read about 512 MiB.
TEST(JsonFramer, AMessageInManyFramesCostsAboutAsMuchAsInOne) {
    std::string text = "{\"C\":\"B,0\",\"M\":[";
    // An entry is shorter than the 64 bytes kept in reserve, so the finished text stays just below
    // 1 MiB. The names hold braces inside strings, which must not affect the framing.
    for (int i = 0; text.size() < (1u << 20) - 64; ++i)
        text +=
            "{\"id\":" + std::to_string(i) + ",\"name\":\"p{" + std::to_string(i) + "}\",\"chips\":1000},";
    text.back() = ']';
    text += "}";
    // Rounded up, so that the text fits in at most 1024 frames.
    const size_t step = (text.size() + 1023) / 1024;

    const auto timed = [&](size_t frameSize) {
        auto best = std::chrono::steady_clock::duration::max();
        // The best of three attempts counts, which keeps a single interruption by the system from
        // deciding the result.
        for (int attempt = 0; attempt < 3; ++attempt) {
            JsonFramer framer;
            std::vector<std::string> delivered;
            const auto start = std::chrono::steady_clock::now();
            for (size_t at = 0; at < text.size(); at += frameSize) {
                if (auto message = framer.push(std::string_view(text).substr(at, frameSize)))
                    delivered.emplace_back(*message);
            }
            // The clock is read before the comparison below, so checking the 1 MiB text is not
            // part of the measured time.
            best = std::min(best, std::chrono::steady_clock::now() - start);
            EXPECT_EQ(delivered, std::vector<std::string>{text});
        }
        return best;
    };
    const auto whole = timed(text.size());
    const auto split = timed(step);
    // The factor allows for the work per frame, and the fixed 20 ms keeps noise from failing a
    // very quick run. If the whole text took 5 ms, the split one could take 40 ms, whereas parsing
    // again after each frame would cost about 512 times the whole.
    EXPECT_LT(split, whole * 4 + std::chrono::milliseconds(20))
        << "whole " << std::chrono::duration<double, std::milli>(whole).count() << " ms, split "
        << std::chrono::duration<double, std::milli>(split).count() << " ms";
}

}  // namespace
