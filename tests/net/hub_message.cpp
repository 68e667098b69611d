/*
 * Checks that a HubMessage reads a hub text just as JsonReader::parse reads it, from a bare string
 * up to a client fed by a real socket. expectReadAsJsonReader is the common yardstick: it parses
 * the same text again and compares the outcome and the value tree. The later tests go through the
 * event dispatcher, where a message travels as the event's payload and a listener can reach it
 * through HubMessage::From. Sharing is proved by comparing addresses and by the difference in
 * HubMessage::parseCount() around a step, as that count belongs to no single message.
 */
#include "net/HubMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HubPeerTest.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"
#include "net/BraceFramer.h"
#include "net/JsonReader.h"
#include "net/SignalRClient.h"

namespace {

using namespace std::string_literals;

const std::string kHub = "gamehub";
const std::string kEvent = "GameNotify";

// A text longer than the message's own buffers, with more values than they hold.
std::string longMessage() {
    std::string text = "{\"C\":\"x\",\"M\":[";
    for (int i = 0; i < 400; ++i)
        text += "{\"H\":\"gamehub\",\"M\":\"m" + std::to_string(i) + "\",\"A\":[" + std::to_string(i) + "]},";
    // Each entry ends in a comma, so the last comma becomes the bracket that closes M. This relies
    // on the loop adding at least one entry; with none it would overwrite the opening bracket.
    text.back() = ']';
    return text + "}";
}

// The message reads as the one parser of the code base reads the same text.
void expectReadAsJsonReader(const HubMessage& message, std::string_view text) {
    const rapidjson::Document expected = JsonReader::parse(text);
    // A failed ASSERT leaves only this helper, so a caller's loop still goes on to its next text.
    ASSERT_EQ(message.parsed(), !expected.HasParseError());
    if (!message.parsed()) {
        EXPECT_FALSE(message.root().present());
        return;
    }
    // Has to hold before value() is dereferenced below. The comparison there walks the whole tree
    // and ignores the order of object members.
    ASSERT_TRUE(message.root().present());
    EXPECT_TRUE(*message.root().value() == expected);
}

TEST(HubMessage, AWholeTextParsesAsJsonReaderParsesIt) {
    // Texts with a raw NUL need the s suffix: a plain literal turned into a std::string stops at
    // the NUL, which would cut the 15 bytes of {"a":1}, NUL, {"b":2} down to the first 7.
    const std::vector<std::string> texts = {
        "{\"C\":\"d-1\",\"M\":[{\"H\":\"gamehub\",\"M\":\"resultSpin\",\"A\":[{\"Win\":100}]}]}",
        "{}",
        "[1,2.5,-3,\"t\",true,null]",
        "  {\"a\":\"\\u0041\\n\\\"q\\\"\"}  ",
        "{\"nul\":\"a\\u0000b\"}",
        "\xEF\xBB\xBF{\"bom\":1}",
        "{\"a\":1}\0{\"b\":2}"s,
        "{\"a\":\"x\0y\"}"s,
        // A control character inside a string: refused by every parse (rapidjson's vector scans
        // of strings, RAPIDJSON_SSE2, let the in-place and C-string parses take it).
        "\"^;\x80\x80\x80\x80\x80{\xff\xff\xff\xff\xff\xff\xff\xff\x1d\xd5+\"",
        "{\"a\":1}{\"b\":2}",
        "{\"a\":}",
        "{\"a\":1",
        "",
        "not json",
        longMessage(),
        std::string(5000, '[') + std::string(5000, ']'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        const HubMessage message(text);
        // Holds for refused texts as well: text() gives back all the bytes, including those behind
        // a NUL.
        EXPECT_EQ(message.text(), text);
        expectReadAsJsonReader(message, text);
    }
}

TEST(HubMessage, ALeadingTextIsTheFirstJsonTextAloneOrNothing) {
    struct Case {
        std::string bytes;
        std::string leading;  // empty: none
    };
    // The 12 bytes {"a":1}{"b": yield their first 7, and the unfinished rest is left out. {"a":}{}
    // yields nothing: its first text balances but does not parse, and the {} behind it is not
    // tried instead.
    const std::vector<Case> cases = {
        {"{\"a\":1}", "{\"a\":1}"},
        {"{\"a\":1}{\"b\":", "{\"a\":1}"},
        {"[1,[2]] {}", "[1,[2]]"},
        {"{\"s\":\"}{\\\"\"}}", "{\"s\":\"}{\\\"\"}"},
        {"{\"a\":1}\0tail"s, "{\"a\":1}"},
        {longMessage() + "{", longMessage()},
        {"{\"a\":1", ""},
        {"{\"a\":}{}", ""},
        {"{\"a\":\"x\0\"}"s, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        const HubMessage message(c.bytes, HubMessage::Extent::Leading);
        EXPECT_EQ(message.parsed(), !c.leading.empty());
        EXPECT_EQ(message.text(), c.leading);
        // The yardstick gets only the leading part, because JsonReader::parse refuses a text with
        // anything but blanks after its root.
        if (!c.leading.empty()) expectReadAsJsonReader(message, c.leading);
    }
}

TEST(HubMessage, AnEventOfABareTextIsParsedForItsListenerAndOneWithAMessageIsNot) {
    engine::Director::instance().reset();
    const std::string text = "{\"M\":[{\"M\":\"opened\"}]}";
    const HubMessage sent(text);
    std::vector<const HubMessage*> read;
    std::vector<uint64_t> parses;
    engine::EventDispatcher::instance().addCustomEventListener("E", [&](const engine::CustomEvent& event) {
        // Read before From is built, so the difference is what this one listener call cost: 0 when
        // the event brought a message, 1 when its text had to be parsed.
        const uint64_t before = HubMessage::parseCount();
        const HubMessage::From message(event);
        parses.push_back(HubMessage::parseCount() - before);
        // Only the address is kept, for comparison after the dispatch. From is local to this call,
        // so the pointer must not be read through later.
        read.push_back(&*message);
        EXPECT_EQ(message->root().member("M").element(0).member("M").text(), "opened");
    });
    engine::EventDispatcher::instance().dispatchCustomEvent("E", text, &sent);
    engine::EventDispatcher::instance().dispatchCustomEvent("E", text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], &sent);
    EXPECT_NE(read[1], &sent);
    EXPECT_EQ(parses, (std::vector<uint64_t>{0, 1}));
    engine::Director::instance().reset();
}

// The hub client frames as the brace framer does, whether a frame's first text is parsed at once
// or framed, and every event carries its text parsed.
TEST(HubMessage, TheHubClientDeliversWhatTheFramerCutsEachWithItsParsedMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> frames;
    };
    const std::vector<Case> cases = {
        {"one message", {"{\"C\":\"a\",\"M\":[]}"}},
        {"two in one frame", {"{\"C\":\"a\",\"M\":[]}{\"C\":\"b\",\"M\":[]}"}},
        {"a message and the start of the next", {"{\"a\":1}{\"b\":[", "2]}", "{\"c\":3}"}},
        {"one message in three frames", {"{\"C\":\"d-1\",", "\"M\":[{\"A\":[{\"W\":", "1}]}]}"}},
        {"blanks around and between", {" {\"a\":1}\n\t{\"b\":2} ", "\r\n{\"c\":3}"}},
        {"braces and quotes in strings", {"{\"t\":\"a{b\\\"}\"}{\"t\":\"c}\"}"}},
        {"loose bytes after and before", {"{\"a\":1} xyz {\"b\":2}", "abc"}},
        {"a text that balances but does not parse", {"{\"a\":}", "{\"b\":2}"}},
        {"a closing bracket too many", {"{\"a\":1}}"}},
        {"a NUL after the message", {"{\"a\":1}\0z"s}},
        {"an array", {"[1,{\"a\":[2]}]"}},
        {"a long message", {longMessage() + longMessage()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Director::instance().reset();
        std::vector<std::string> delivered;
        engine::EventDispatcher::instance().addCustomEventListener(
            kEvent, [&](const engine::CustomEvent& event) {
                delivered.emplace_back(event.data());
                const HubMessage* message = event.payload<HubMessage>();
                // Required even for a text that does not parse: such an event still carries a
                // message, whose parsed() is then false.
                ASSERT_NE(message, nullptr);
                EXPECT_EQ(message->text(), event.data());
                expectReadAsJsonReader(*message, event.data());
            });
        // connect() is not called in this test; the frames are handed straight to onMessage, so no
        // peer is needed.
        auto client = std::make_shared<SignalRClient>("http://127.0.0.1:1/signalr/negotiate", kHub, kEvent);
        engine::WebSocket socket;
        BraceFramer framer;
        std::vector<std::string> framed;
        for (const std::string& frame : c.frames) {
            client->onMessage(socket, engine::WebSocket::Message{frame, false});
            // The same frames go through a framer of their own, one per case. Its views are copied
            // at once, so the list does not depend on what a later push does to their storage.
            for (const std::string_view text : framer.push(frame))
                framed.emplace_back(text);
        }
        // Without this, a case in which neither side produced anything would pass as two equal
        // empty lists.
        EXPECT_FALSE(framed.empty());
        EXPECT_EQ(delivered, framed);
    }
    engine::Director::instance().reset();
}

// Over a real socket: every listener of the hub's event reads the one message the client parsed.
class HubMessageOverTheHub : public testsupport::HubPeerTest {};

TEST_F(HubMessageOverTheHub, EveryListenerReadsTheOneParseOfEachMessage) {
    startPeer({"--hub", kHub, "--tid", "0", "10"}, kEvent);
    auto client = std::make_shared<SignalRClient>(address("http", "/signalr/negotiate"), kHub, kEvent);
    client->connect("");
    ASSERT_TRUE(stepUntilEvents(1));

    struct Read {
        const HubMessage* message;
        const rapidjson::Value* root;
        std::string method;
    };
    std::vector<Read> first;
    std::vector<Read> second;
    // Makes a listener that appends to the given vector. The inner capture refers to the caller's
    // vector itself, so it stays valid after this outer call has returned, for as long as first
    // and second live.
    const auto listener = [](std::vector<Read>& reads) {
        return [&reads](const engine::CustomEvent& event) {
            const HubMessage::From message(event);
            reads.push_back({&*message, message->root().value(),
                             message->root().member("M").element(0).member("M").text()});
        };
    };
    // Added only after the first event has arrived, so both lists start with the messages
    // requested below.
    engine::EventDispatcher::instance().addCustomEventListener(kEvent, listener(first));
    engine::EventDispatcher::instance().addCustomEventListener(kEvent, listener(second));

    // Two messages in one frame, then one message in three frames, then one of its own.
    events.clear();
    const uint64_t before = HubMessage::parseCount();
    for (const char* scenario : {"twoInOne", "split", "invoke"})
        client->send("Script", "\"%s\"", scenario);
    ASSERT_TRUE(stepUntilEvents(4));
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(events[i]);
        EXPECT_EQ(first[i].message, second[i].message);
        // Two messages that failed to parse would both have a null root and so compare equal; this
        // rules that out.
        ASSERT_NE(first[i].root, nullptr);
        EXPECT_EQ(first[i].root, second[i].root);
    }
    // Indexes 0 and 1 come from the frame with two messages, so the split message is 2 and the
    // single one is 3.
    EXPECT_EQ(first[2].method, "resultSpin");
    EXPECT_EQ(first[3].method, "joinRoom");
    // The first frame of the split message is tried at once and fails: one parse more.
    EXPECT_EQ(HubMessage::parseCount() - before, 5u);
}

}  // namespace
