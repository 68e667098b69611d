/*
 * Pushes lists of frames through a BraceFramer and compares the texts that come out, and the bytes
 * still held, with what a stream of JSON texts should give. The table cases go through a helper
 * that copies the views, while a separate test looks at the views' addresses to see that a whole
 * text is not copied. The last test abandons a text halfway and checks that nothing of it affects
 * the next one.
 */
#include "net/BraceFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `pending` is what the framer must still hold after the last frame; it is empty when the final
// text was closed.
struct Case {
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> messages;
    std::string pending;
};

// The views may point into the pushed frame, so they are copied into strings before the next push,
// and the result can outlive the frames.
std::vector<std::string> deliveries(BraceFramer& framer, const std::vector<std::string>& frames) {
    std::vector<std::string> messages;
    for (const std::string& frame : frames) {
        for (const std::string_view message : framer.push(frame))
            messages.emplace_back(message);
    }
    return messages;
}

// In the case where string and escape carry over, the backslash ending the first frame escapes the
// quote that opens the second, so the '{' after it is still text. The third frame is an escaped
// backslash, so the quote in the fourth does close the string and its '}' ends the message.
TEST(BraceFramer, DeliversEachTopLevelTextWhenItsBracketsBalanceOutsideStrings) {
    const std::vector<Case> cases = {
        {"one message in three frames",
         {"{\"C\":\"d-1\",\"M\":[{\"H\":\"h\",", "\"M\":\"m\",\"A\":[{\"W\":", "1}]}]}"},
         {"{\"C\":\"d-1\",\"M\":[{\"H\":\"h\",\"M\":\"m\",\"A\":[{\"W\":1}]}]}"},
         ""},
        {"two messages in one frame come out one by one",
         {"{\"a\":1}{\"b\":2}"},
         {"{\"a\":1}", "{\"b\":2}"},
         ""},
        {"the keep-alive alone", {"{}", "{}"}, {"{}", "{}"}, ""},
        {"a '{' in a chat text does not hold back the messages after it",
         {"{\"A\":[\"a{b\"]}", "{\"A\":[\"c}\"]}", "{}"},
         {"{\"A\":[\"a{b\"]}", "{\"A\":[\"c}\"]}", "{}"},
         ""},
        {"a '}' in a text does not end the message", {"{\"A\":[\"}\"]", "}"}, {"{\"A\":[\"}\"]}"}, ""},
        {"an escaped quote keeps the string open",
         {"{\"t\":\"say \\\"}\\\"\"}"},
         {"{\"t\":\"say \\\"}\\\"\"}"},
         ""},
        {"string and escape carry across frames",
         {"{\"t\":\"a\\", "\"{", "\\\\", "\"}"},
         {"{\"t\":\"a\\\"{\\\\\"}"},
         ""},
        {"a message ends inside a frame and the next one starts there",
         {"{\"a\":", "1}{\"b\":", "2}{}"},
         {"{\"a\":1}", "{\"b\":2}", "{}"},
         ""},
        {"blanks between and around messages are dropped",
         {" {\"a\":1}\r\n", "\n", "\t{}  {} ", ""},
         {"{\"a\":1}", "{}", "{}"},
         ""},
        {"an array is a text too", {"[{\"a\":\"]\"},", "2] [3]"}, {"[{\"a\":\"]\"},2]", "[3]"}, ""},
        {"bytes outside any object are a text of their own",
         {"abc", "x y {} z", "}"},
         {"abc", "x y", "{}", "z", "}"},
         ""},
        {"an open message stays pending", {"{\"a\":", "[1,", "\"{"}, {}, "{\"a\":[1,\"{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BraceFramer framer;
        EXPECT_EQ(deliveries(framer, c.frames), c.messages);
        EXPECT_EQ(framer.pending(), c.pending);
    }
}

// The frame is a named string because the returned views point into it and must not outlive it.
TEST(BraceFramer, ATextWholeInsideTheFrameIsTheFramesOwnBytes) {
    BraceFramer framer;
    const std::string frame = "{\"a\":1} {}";
    const auto& messages = framer.push(frame);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].data(), frame.data());
    // The first text takes bytes 0 to 6 and the blank is byte 7, so the second starts at 8.
    EXPECT_EQ(messages[1].data(), frame.data() + 8);
}

TEST(BraceFramer, ResetForgetsThePlaceAndTheText) {
    BraceFramer framer;
    // Stops two objects deep, inside a string and right after a backslash, so depth, string and
    // escape state are all set when reset comes.
    EXPECT_TRUE(framer.push("{\"a\":{\"b\":\"x\\").empty());
    framer.reset();
    EXPECT_EQ(framer.pending(), "");
    EXPECT_EQ(deliveries(framer, {"{\"c\":\"}\"}"}), std::vector<std::string>{"{\"c\":\"}\"}"});
}

}  // namespace
