#include "net/BraceFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> messages;
    std::string pending;
};

TEST(BraceFramer, DeliversWhenTheBracesSeenSinceTheLastMessageBalance) {
    const std::vector<Case> cases = {
        {"one message in three frames",
         {"{\"C\":\"d-1\",\"M\":[{\"H\":\"h\",", "\"M\":\"m\",\"A\":[{\"W\":", "1}]}]}"},
         {"{\"C\":\"d-1\",\"M\":[{\"H\":\"h\",\"M\":\"m\",\"A\":[{\"W\":1}]}]}"},
         ""},
        {"two messages in one frame come out together", {"{\"a\":1}{\"b\":2}"}, {"{\"a\":1}{\"b\":2}"}, ""},
        {"the keep-alive alone", {"{}", "{}"}, {"{}", "{}"}, ""},
        {"a '{' in a chat text keeps the buffer open until a later '}'",
         {"{\"A\":[\"a{b\"]}", "{\"A\":[\"c}\"]}", "{}"},
         {"{\"A\":[\"a{b\"]}{\"A\":[\"c}\"]}", "{}"},
         ""},
        {"a '}' in a text ends the message early and its real end dangles",
         {"{\"A\":[\"}\"]", "}"},
         {"{\"A\":[\"}\"]"},
         "}"},
        {"a frame without braces is a message of its own", {"abc", ""}, {"abc", ""}, ""},
        {"an open message stays pending", {"{\"a\":", "[1,", "2]"}, {}, "{\"a\":[1,2]"},
        {"the counts run across frames after a delivery", {"{}{", "x", "}"}, {"{}{x}"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BraceFramer framer;
        std::vector<std::string> messages;
        for (const std::string& frame : c.frames) {
            if (auto message = framer.push(frame)) messages.emplace_back(*message);
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(framer.pending(), c.pending);
    }
}

TEST(BraceFramer, ResetForgetsTheCountsAndTheText) {
    BraceFramer framer;
    EXPECT_FALSE(framer.push("{\"a\":{"));
    framer.reset();
    EXPECT_EQ(framer.pending(), "");
    EXPECT_EQ(framer.push("{}").value_or("none"), "{}");
}

}  // namespace
