// The WebSocket client against a peer we did not write: tests/peers/ws_peer.js on the `ws` package.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/base/MainQueue.h"
#include "engine/network/NetworkActivity.h"
#include "engine/network/WebSocket.h"
#include "support/NodePeer.h"
#include "support/SelfSignedCertificate.h"

namespace {

using engine::MainQueue;
using engine::WebSocket;
using testsupport::NodePeer;
using namespace std::chrono_literals;

// Gives a message the short form used in the event lists: text in full, binary of up to 16 bytes
// as hex, longer binary by its size alone. The bytes 00 and ff become "binary 00 ff", and 256
// bytes become "binary of 256 bytes".
std::string describe(const WebSocket::Message& message) {
    if (!message.isBinary) return "text " + std::string(message.bytes);
    std::string hex = "binary";
    if (message.bytes.size() > 16) return hex + " of " + std::to_string(message.bytes.size()) + " bytes";
    // Reading the bytes as unsigned keeps ff from being sign-extended, which would print more than
    // two digits.
    for (unsigned char byte : message.bytes) {
        // Room for the blank, two digits and the terminating null.
        char two[4];
        std::snprintf(two, sizeof two, " %02x", byte);
        hex += two;
    }
    return hex;
}

// Writes down every callback as a line, checks the thread and the ready state each one sees, and
// runs the test's reaction to it.
class Recorder : public WebSocket::Delegate {
public:
    void onOpen(WebSocket& socket) override {
        note(socket, "open", WebSocket::State::Open);
        if (whenOpen) whenOpen(socket);
    }
    void onMessage(WebSocket& socket, const WebSocket::Message& message) override {
        // Stored before the reaction runs, because the reactions decide by messages.size() or
        // messages.back(). The bytes are kept whole here, while the line in `events` may be cut.
        messages.emplace_back(message.bytes);
        note(socket, describe(message), std::nullopt);
        if (whenMessage) whenMessage(socket);
    }
    void onClose(WebSocket& socket, int code) override {
        note(socket, "close " + std::to_string(code), WebSocket::State::Closed);
        // Set only after note(), which reports anything that arrives once `closed` is true; set
        // earlier, the first close would count as a fault. The tests also wait on this flag.
        closed = true;
    }
    void onError(WebSocket& socket, WebSocket::ErrorCode error) override {
        // The number is the enum's value, which the expected lists spell out as in "error 5". No
        // ready state is checked for an error.
        note(socket, "error " + std::to_string(static_cast<int>(error)), std::nullopt);
    }

    std::vector<std::string> events;
    std::vector<std::string> messages;  // the bytes of each message
    std::vector<std::string> faults;
    bool closed = false;
    std::function<void(WebSocket&)> whenOpen;
    std::function<void(WebSocket&)> whenMessage;

private:
    // Collects faults instead of asserting, so a test can compare the list with an empty one at
    // its end and see all of them together. A `state` of nullopt skips the ready state check.
    void note(WebSocket& socket, std::string event, std::optional<WebSocket::State> state) {
        if (std::this_thread::get_id() != m_mainThread) faults.push_back(event + " off the main thread");
        if (state && socket.getReadyState() != *state) faults.push_back(event + " in a wrong ready state");
        if (closed) faults.push_back(event + " after close");
        // Long texts are cut to 80 bytes to keep failure output readable, so full contents have to
        // be compared through `messages`.
        events.push_back(event.size() > 80 ? event.substr(0, 80) : event);
    }
    // The thread that constructs the recorder counts as the main one, so a recorder has to be made
    // on the thread that drains the queue.
    std::thread::id m_mainThread = std::this_thread::get_id();
};

// Runs the main queue on the calling thread until `done` holds, and returns false when the timeout
// passes first. The condition is tested before each drain, so one that already holds returns at
// once with nothing run.
bool drainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MainQueue::instance().drain();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The condition never holds, so the queue is drained for the whole period. Tests use it to give an
// unwanted late callback the time to show up.
void drainFor(std::chrono::milliseconds period) {
    drainUntil([] { return false; }, period);
}

// Letters from a to z over and over, starting `offset` letters in: pattern(4, 25) is "zabc".
// Different offsets tell messages of equal size apart.
std::string pattern(size_t size, size_t offset) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i + offset) % 26);
    return text;
}

// ---- Streams read in pieces of every size ------------------------------------------------------------

// Mirrors burstText in ws_peer.js: message i of a burst.
std::string burstText(size_t i) {
    // A WebSocket frame writes its length in one of three forms, which change between 125 and 126
    // and between 65535 and 65536 bytes, so the sizes sit on both sides of each step. There are 15
    // of them, so message 15 starts again at size 3.
    constexpr size_t kSizes[] = {3,    1,    125,   126,   127,   200, 1660, 1661,
                                 1662, 4000, 65535, 65536, 70000, 17,  300};
    const size_t size = kSizes[i % std::size(kSizes)];
    const std::string text = std::to_string(i) + ":" + pattern(size, i);
    // The number and its colon are kept even where the size is smaller. Message 0 has size 3 and
    // becomes "0:a"; message 16 has size 1 but stays "16:", three bytes long. Each message can
    // therefore be told from its neighbours, and a swapped pair is noticed.
    return text.substr(0, std::max(size, std::to_string(i).size() + 1));
}

// One address of the peer and what has to come back from it. The closing "done" is not listed in
// `messages`, because expectStream adds it.
struct StreamCase {
    const char* name;
    std::string path;
    std::vector<std::string> messages;   // then "done"
    std::vector<std::string> peerLines;  // said by the peer, in any order
};

// The cases are shared by the plain and the TLS test. The burst of 300 goes through the 15 sizes
// of burstText twenty times, and its count has to match the one in the address.
std::vector<StreamCase> streamCases() {
    std::vector<std::string> burst;
    for (size_t i = 0; i < 300; ++i)
        burst.push_back(burstText(i));
    return {
        {"300 messages of every length encoding in one write, read across the buffers' edges, a "
         "fragmented one and two pings among them",
         "/burst?count=300",
         burst,
         {"pong first", "pong second", "closed 1000"}},
        {"one message written in 60 pieces arrives whole",
         "/trickle?size=100000&pieces=60",
         {pattern(100000, 0)},
         {"closed 1000"}},
        {"a message split over two pieces", "/trickle?size=300&pieces=2", {pattern(300, 0)}, {"closed 1000"}},
    };
}

// Opens `base` + the case's path, closes on "done", and checks every message in order and the
// peer's lines said since `firstPeerLine`.
void expectStream(const StreamCase& c, const std::string& base, const NodePeer& peer, size_t firstPeerLine) {
    SCOPED_TRACE(c.name);
    auto recorder = std::make_shared<Recorder>();
    // Captures the local shared_ptr by reference: a copy stored inside the recorder's own callback
    // would make the recorder own itself and never be freed.
    recorder->whenMessage = [&](WebSocket& ws) {
        if (recorder->messages.back() == "done") ws.close();
    };
    WebSocket ws;
    ASSERT_TRUE(ws.init(recorder, base + c.path));
    // A failed ASSERT leaves only this function, so the caller's loop still goes on to the next
    // case.
    ASSERT_TRUE(drainUntil([&] { return recorder->closed; })) << ::testing::PrintToString(recorder->events);
    std::vector<std::string> expected = c.messages;
    expected.push_back("done");
    // Asserted rather than expected, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(recorder->messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // One line per wrong message, not megabytes of text.
        EXPECT_TRUE(recorder->messages[i] == expected[i])
            << "message " << i << " of " << recorder->messages[i].size() << " bytes, expected "
            << expected[i].size() << ": " << recorder->messages[i].substr(0, 40);
    }
    EXPECT_EQ(recorder->events.front(), "open");
    EXPECT_EQ(recorder->events.back(), "close 1000");
    // The search starts at `firstPeerLine`; otherwise a "closed 1000" left by an earlier case
    // would satisfy this one.
    for (const std::string& line : c.peerLines)
        EXPECT_TRUE(peer.waitForLine(line, 5s, firstPeerLine).has_value()) << line;
    EXPECT_EQ(recorder->faults, std::vector<std::string>{});
}

class WebSocketPeerTest : public ::testing::Test {
protected:
    // One peer process serves the whole suite. Whether it started is only stored here and asserted
    // in SetUp, so each test fails with the peer's own error text.
    static void SetUpTestSuite() {
        s_peer = std::make_unique<NodePeer>();
        s_peerStarted = s_peer->start(testsupport::peerScript(VANTOR_SOURCE_DIR, "ws_peer.js"));
    }
    static void TearDownTestSuite() { s_peer.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_peerStarted) << s_peer->error();
        MainQueue::instance().clear();
        markPeerLines();
    }

    void TearDown() override {
        // The socket goes first and the worker after it, so that nothing new is queued by the time
        // the queue is cleared. The handshake timeout and the certificates are set through static
        // calls and would carry over into the next test, so both are set again here.
        socket.reset();
        WebSocket::shutdown();
        WebSocket::setHandshakeTimeout(WebSocket::kDefaultHandshakeTimeout);
        WebSocket::setTrustedCertificates("");
        MainQueue::instance().clear();
        // Covers the recorder the fixture holds at the end. A test that makes further recorders
        // has to check their faults itself.
        EXPECT_EQ(recorder->faults, std::vector<std::string>{});
    }

    std::string url(const std::string& path) const {
        return "ws://127.0.0.1:" + std::to_string(s_peer->port()) + path;
    }

    // Uses the recorder and socket held at the time of the call, so a test that replaces either
    // must do so before opening.
    bool open(const std::string& address, const std::string& cookie = "") {
        return socket->init(recorder, address, cookie);
    }

    // From here on peerLines() and peerSays() look only at what the peer prints later.
    void markPeerLines() { m_firstPeerLine = s_peer->lines().size(); }

    // The peer's lines since the mark.
    std::vector<std::string> peerLines() const {
        std::vector<std::string> lines = s_peer->lines();
        // Relies on the peer's list only growing: the mark is a count of lines from the front.
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(m_firstPeerLine));
        return lines;
    }

    // Waits up to 5 seconds, since the peer is another process and its output can arrive later
    // than the client's callbacks.
    bool peerSays(const std::string& needle) const {
        return s_peer->waitForLine(needle, 5s, m_firstPeerLine).has_value();
    }

    static std::unique_ptr<NodePeer> s_peer;
    static bool s_peerStarted;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<WebSocket> socket = std::make_unique<WebSocket>();

private:
    size_t m_firstPeerLine = 0;
};

std::unique_ptr<NodePeer> WebSocketPeerTest::s_peer;
bool WebSocketPeerTest::s_peerStarted = false;

struct ExchangeCase {
    const char* name;
    std::string path;
    std::vector<std::string> sendOnOpen;
    size_t closeAfterMessages;  // 0: the peer ends it
    // The complete list: one event more or fewer fails the case.
    std::vector<std::string> events;
    std::vector<std::string> peerLines;  // in this order among the peer's lines
};

TEST_F(WebSocketPeerTest, ExchangesWithThePeer) {
    const std::vector<ExchangeCase> cases = {
        {"sends queue in order and the close is normal",
         "/echo",
         {"one", "two", "tr\xc3\xb4\xcc\x81"},
         3,
         {"open", "text one", "text two", "text tr\xc3\xb4\xcc\x81", "close 1000"},
         {"received one", "received two", "received tr\xc3\xb4\xcc\x81", "closed 1000"}},
        {"fragments are joined and the ping between them answered",
         "/fragmented",
         {},
         2,
         {"open", "text fragmented", "binary 00 01 02 03 ff", "close 1000"},
         {"closed 1000"}},
        {"a server close reports its code", "/close/4001", {}, 0, {"open", "text closing", "close 4001"}, {}},
        {"a dropped connection is an error, then an abnormal close",
         "/drop",
         {},
         0,
         {"open", "text dropping", "error 5", "close 1006"},
         {}},
        {"a refused handshake never opens", "/refuse", {}, 0, {"error 3", "close 1006"}, {}},
        {"pings are answered",
         "/ping",
         {},
         1,
         {"open", "text pong:are you there", "close 1000"},
         {"pong are you there"}},
        {"an unknown behaviour is closed by the peer", "/nothing", {}, 0, {"open", "close 4404"}, {}},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder and socket for each case, since `closed` stays true once set and a second
        // init on a used socket is not what is tested here.
        recorder = std::make_shared<Recorder>();
        socket = std::make_unique<WebSocket>();
        markPeerLines();
        recorder->whenOpen = [&](WebSocket& ws) {
            for (const std::string& text : c.sendOnOpen)
                EXPECT_TRUE(ws.send(text));
        };
        recorder->whenMessage = [&](WebSocket& ws) {
            // The message being delivered is already counted, so the size is at least 1 and a
            // closeAfterMessages of 0 never closes from this side.
            if (recorder->messages.size() == c.closeAfterMessages) ws.close();
        };
        ASSERT_TRUE(open(url(c.path)));
        // The queue has not been drained since init, so no callback has run and the state must
        // still be Connecting.
        EXPECT_EQ(socket->getReadyState(), WebSocket::State::Connecting);
        // The same texts are tried too early on purpose: had one been kept for later, it would
        // come back as an extra event and an extra line from the peer.
        for (const std::string& text : c.sendOnOpen)
            EXPECT_FALSE(socket->send(text)) << "sent before open";
        ASSERT_TRUE(drainUntil([&] { return recorder->closed; }))
            << ::testing::PrintToString(recorder->events);
        EXPECT_FALSE(socket->send("late"));
        // Time for anything that might still follow the close; it would show up in `events` and in
        // `faults`.
        drainFor(50ms);
        EXPECT_EQ(recorder->events, c.events);
        if (!c.peerLines.empty()) {
            // Waiting for the last expected line is enough, because the lines are expected in
            // order and the earlier ones must be there by then.
            ASSERT_TRUE(peerSays(c.peerLines.back()));
        }
        // Keeps only the lines this case names, in the order they were printed. Other output of
        // the peer is ignored, but a named line printed twice still fails the comparison.
        std::vector<std::string> seen;
        for (const std::string& line : peerLines()) {
            if (std::find(c.peerLines.begin(), c.peerLines.end(), line) != c.peerLines.end())
                seen.push_back(line);
        }
        EXPECT_EQ(seen, c.peerLines);
        EXPECT_EQ(recorder->faults, std::vector<std::string>{});
    }
}

TEST_F(WebSocketPeerTest, CarriesBinaryAndMegabyteMessagesWhole) {
    recorder->whenMessage = [&](WebSocket& ws) {
        if (recorder->messages.size() == 3) ws.close();
    };
    ASSERT_TRUE(open(url("/binary")));
    ASSERT_TRUE(drainUntil([&] { return recorder->messages.size() == 1; }));
    ASSERT_TRUE(socket->send(pattern(1 << 20, 3)));  // echoed back as the third message
    // Nothing is drained between the send and the new reaction, so the echo cannot arrive in
    // between. It becomes messages[0] and closes the socket. `events` is not cleared: it ends with
    // the open, the first message, the echo and the close, four lines in all.
    recorder->messages.clear();
    recorder->whenMessage = [&](WebSocket& ws) {
        if (recorder->messages.size() == 1) ws.close();
    };
    ASSERT_TRUE(drainUntil([&] { return recorder->closed; }));
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    ASSERT_EQ(recorder->events.size(), 4u);
    EXPECT_EQ(recorder->events[1], "binary of 256 bytes");
    EXPECT_EQ(recorder->messages.at(0), pattern(1 << 20, 3));

    auto big = std::make_shared<Recorder>();
    big->whenMessage = [&](WebSocket& ws) {
        if (big->messages.size() == 2) ws.close();
    };
    WebSocket second;
    ASSERT_TRUE(second.init(big, url("/big")));
    ASSERT_TRUE(drainUntil([&] { return big->closed; }));
    ASSERT_EQ(big->messages.size(), 2u);
    EXPECT_EQ(big->messages[0], pattern(1 << 20, 0));
    EXPECT_EQ(big->messages[1], pattern(1 << 20, 1));
    // Index 2 is the second message, because `events` starts with the open. 1 << 20 is 1048576.
    EXPECT_EQ(big->events[2], "binary of 1048576 bytes");
    EXPECT_EQ(big->faults, std::vector<std::string>{});
}

TEST_F(WebSocketPeerTest, SendsTheCookieOnTheOpeningHandshake) {
    struct Case {
        std::string cookie;
        // The peer's answer, which shows the header as it received it. The value has one blank in
        // front whether the cookie began with one or not, and the blank at the end of "SID=1 " is
        // gone. An empty cookie and one of blanks alone both give null.
        std::string told;
    };
    // The captured session cookie starts with a blank; HTTP ignores blanks around a value.
    for (const Case& c : std::vector<Case>{{" SID=abc; lang=vi", "{\"cookie\":\" SID=abc; lang=vi\"}"},
                                           {"SID=1 ", "{\"cookie\":\" SID=1\"}"},
                                           {"", "{\"cookie\":null}"},
                                           {"  ", "{\"cookie\":null}"}}) {
        SCOPED_TRACE(c.cookie);
        auto seen = std::make_shared<Recorder>();
        seen->whenMessage = [](WebSocket& ws) { ws.close(); };
        WebSocket ws;
        ASSERT_TRUE(ws.init(seen, url("/cookie"), c.cookie));
        ASSERT_TRUE(drainUntil([&] { return seen->closed; }));
        ASSERT_EQ(seen->messages.size(), 1u);
        EXPECT_EQ(seen->messages[0], c.told);
    }
}

// Each case is turned down by init itself, before any connection: a wrong scheme, a missing host,
// a port that is zero, too large or not a number, or characters that do not belong. A line break
// in the path or the cookie would end its line of the handshake early and turn the rest into
// another header.
TEST_F(WebSocketPeerTest, RefusesToStartWithAddressesAndCookiesThatCannotBeSentSafely) {
    struct Case {
        std::string url;
        std::string cookie;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1/echo", ""},
        {"ws://", ""},
        {"ws://:80/", ""},
        {"ws://127.0.0.1:0/", ""},
        {"ws://h:99999/", ""},
        {"ws://h:8x/", ""},
        {"ws://h/a b", ""},
        {"ws://h/a\r\nX: 1", ""},
        {"ws://user@h/", ""},
        {"ws://[::1/", ""},
        {url("/echo"), "a\r\nX-Injected: 1"},
        {url("/echo"), "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " cookie " + c.cookie);
        WebSocket ws;
        // All cases share the fixture's recorder, so the check for a single "open" at the end also
        // shows that a refused init called nothing on it.
        EXPECT_FALSE(ws.init(recorder, c.url, c.cookie));
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::Closed);
        EXPECT_FALSE(ws.send("x"));
    }
    ASSERT_TRUE(open(url("/echo")));
    // The second init is refused but leaves the first connection alone, which still opens once and
    // reports no error.
    EXPECT_FALSE(socket->init(recorder, url("/echo"))) << "a second init";
    drainFor(100ms);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"open"});
}

TEST_F(WebSocketPeerTest, GivesUpOnAHandshakeThatNeverEndsAndCountsItAsNetworkActivity) {
    WebSocket::setHandshakeTimeout(300ms);
    const size_t before = engine::NetworkActivity::inFlight();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(open(url("/silent")));
    // The connection counts from init on, while the handshake is still unanswered, and stops
    // counting by the time the close has been reported.
    EXPECT_EQ(engine::NetworkActivity::inFlight(), before + 1);
    ASSERT_TRUE(drainUntil([&] { return recorder->closed; }));
    // Failing sooner than 300 ms would mean that something other than the timeout had ended the
    // handshake.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"error 4", "close 1006"}));
    EXPECT_EQ(engine::NetworkActivity::inFlight(), before);

    auto refused = std::make_shared<Recorder>();
    WebSocket nobody;
    // Nothing is expected to listen on port 1, so the connection itself fails. That gives error 1,
    // told apart from the error 4 of a handshake that ran out of time.
    ASSERT_TRUE(nobody.init(refused, "ws://127.0.0.1:1/"));
    ASSERT_TRUE(drainUntil([&] { return refused->closed; }));
    EXPECT_EQ(refused->events, (std::vector<std::string>{"error 1", "close 1006"}));
}

TEST_F(WebSocketPeerTest, ReadyStateFollowsTheCallbacksAndCloseBeforeOpenAbandons) {
    ASSERT_TRUE(open(url("/echo")));
    // No callback has run yet, so this abandons the handshake. The state is Closing at once and
    // becomes Closed with the callback, which reports 1006 with neither an open nor an error
    // before it.
    socket->close();
    EXPECT_EQ(socket->getReadyState(), WebSocket::State::Closing);
    ASSERT_TRUE(drainUntil([&] { return recorder->closed; }));
    EXPECT_EQ(socket->getReadyState(), WebSocket::State::Closed);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"close 1006"});

    auto second = std::make_shared<Recorder>();
    WebSocket ws;
    // Closing inside onOpen takes effect before the callback returns: the state is already Closing
    // and a send is refused. The handshake was complete here, so the code is 1000 and not 1006.
    second->whenOpen = [](WebSocket& opened) {
        opened.close();
        EXPECT_EQ(opened.getReadyState(), WebSocket::State::Closing);
        EXPECT_FALSE(opened.send("after close"));
    };
    ASSERT_TRUE(ws.init(second, url("/echo")));
    ASSERT_TRUE(drainUntil([&] { return second->closed; }));
    EXPECT_EQ(second->events, (std::vector<std::string>{"open", "close 1000"}));
    EXPECT_EQ(second->faults, std::vector<std::string>{});
}

// Under ASan: whoever goes away first, nothing is called on it afterwards.
TEST_F(WebSocketPeerTest, DestroyingTheSocketOrTheDelegateAtAnyPointIsQuiet) {
    enum class Moment { RightAfterInit, InOpen, InMessage, DelegateGoneWhileOpen };
    for (Moment moment :
         {Moment::RightAfterInit, Moment::InOpen, Moment::InMessage, Moment::DelegateGoneWhileOpen}) {
        SCOPED_TRACE(static_cast<int>(moment));
        auto watcher = std::make_shared<Recorder>();
        auto ws = std::make_unique<WebSocket>();
        // InOpen destroys the socket while its own onOpen is still running, so the reaction
        // returns straight away and does not touch `opened` again.
        watcher->whenOpen = [&](WebSocket& opened) {
            if (moment == Moment::InOpen) return ws.reset();
            opened.send("echo me");
        };
        watcher->whenMessage = [&](WebSocket&) {
            if (moment == Moment::InMessage) ws.reset();
        };
        ASSERT_TRUE(ws->init(watcher, url("/echo")));
        // The queue has not been drained yet, so even the open must stay silent and the expected
        // list is empty.
        if (moment == Moment::RightAfterInit) ws.reset();
        if (moment == Moment::DelegateGoneWhileOpen) {
            ASSERT_TRUE(drainUntil([&] { return !watcher->messages.empty(); }));
            // The test holds the only lasting reference to the recorder. If the socket kept one
            // too, the weak pointer would not expire here.
            std::weak_ptr<Recorder> gone = watcher;
            watcher.reset();
            EXPECT_TRUE(gone.expired());
            ws->close();
            drainFor(100ms);
            // With no delegate left to call, the close still has to run to its end, and the state
            // is the only place where that shows.
            EXPECT_EQ(ws->getReadyState(), WebSocket::State::Closed);
            continue;
        }
        drainFor(200ms);
        EXPECT_EQ(ws, nullptr);
        // No list ends with a close line: a socket destroyed by its owner does not report its own
        // closing.
        const std::vector<std::string> expected =
            moment == Moment::RightAfterInit ? std::vector<std::string>{}
            : moment == Moment::InOpen       ? std::vector<std::string>{"open"}
                                             : std::vector<std::string>{"open", "text echo me"};
        EXPECT_EQ(watcher->events, expected);
    }
    // The peer saw each closed socket go: a normal close when it was open.
    EXPECT_TRUE(peerSays("closed 1000"));
}

TEST_F(WebSocketPeerTest, ShutdownSilencesOpenSocketsAndALaterSocketStartsAFreshWorker) {
    recorder->whenOpen = [](WebSocket& ws) { ws.send("before shutdown"); };
    ASSERT_TRUE(open(url("/echo")));
    ASSERT_TRUE(drainUntil([&] { return recorder->messages.size() == 1; }));
    WebSocket::shutdown();
    // Called twice on purpose, since a repeat must change nothing; TearDown calls it once more.
    WebSocket::shutdown();
    // Shutdown sets the state without a callback, so `events` gets no close line. The peer sees
    // 1006 because the connection ends without a closing handshake.
    EXPECT_EQ(socket->getReadyState(), WebSocket::State::Closed);
    EXPECT_FALSE(socket->send("after shutdown"));
    drainFor(100ms);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"open", "text before shutdown"}));
    EXPECT_TRUE(peerSays("closed 1006"));

    auto fresh = std::make_shared<Recorder>();
    fresh->whenOpen = [](WebSocket& ws) { ws.send("again"); };
    fresh->whenMessage = [](WebSocket& ws) { ws.close(); };
    WebSocket ws;
    // A socket made after the shutdown has to go through open, echo and normal close like any
    // other, with no extra call to start things again.
    ASSERT_TRUE(ws.init(fresh, url("/echo")));
    ASSERT_TRUE(drainUntil([&] { return fresh->closed; }));
    EXPECT_EQ(fresh->events, (std::vector<std::string>{"open", "text again", "close 1000"}));
}

TEST_F(WebSocketPeerTest, ReadsEveryMessageWholeHoweverTheSocketCutsTheStream) {
    // The peer's line count is taken anew for each case, just before expectStream opens its
    // connection.
    for (const StreamCase& c : streamCases())
        expectStream(c, url(""), *s_peer, s_peer->lines().size());
}

// ---- wss:// -----------------------------------------------------------------------------------------

class SecureWebSocketTest : public ::testing::Test {
protected:
    // Makes a certificate for "localhost" and starts the peer with it over TLS. The peer gets
    // certificate and key as files, while the tests hand the client the same certificate from
    // s_pem.
    static void SetUpTestSuite() {
        const testsupport::SelfSignedCertificate identity =
            testsupport::makeSelfSignedCertificate("localhost");
        s_pem = identity.certificatePem;
        // The process id in the name keeps two runs at the same time from sharing a folder.
        s_folder = std::filesystem::temp_directory_path() / ("vantor-wss-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_folder);
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // fully written before the peer starts.
        std::ofstream(s_folder / "cert.pem") << identity.certificatePem;
        std::ofstream(s_folder / "key.pem") << identity.keyPem;
        s_peer = std::make_unique<NodePeer>();
        s_started =
            s_peer->start(testsupport::peerScript(VANTOR_SOURCE_DIR, "ws_peer.js"),
                          {"--tls", (s_folder / "cert.pem").string(), (s_folder / "key.pem").string()});
    }
    static void TearDownTestSuite() {
        // The peer is stopped before the folder with its files is removed.
        s_peer.reset();
        std::filesystem::remove_all(s_folder);
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_peer->error(); }
    void TearDown() override {
        WebSocket::shutdown();
        WebSocket::setTrustedCertificates("");
        MainQueue::instance().clear();
    }

    static std::unique_ptr<NodePeer> s_peer;
    static bool s_started;
    static std::string s_pem;
    static std::filesystem::path s_folder;
};

std::unique_ptr<NodePeer> SecureWebSocketTest::s_peer;
bool SecureWebSocketTest::s_started = false;
std::string SecureWebSocketTest::s_pem;
std::filesystem::path SecureWebSocketTest::s_folder;

TEST_F(SecureWebSocketTest, VerifiesTheCertificateAndTheHostName) {
    struct Case {
        const char* name;
        // Whether the peer's own certificate is set as trusted before connecting.
        bool trust;
        std::string host;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"trusted, right name", true, "localhost", {"open", "text over tls", "close 1000"}},
        {"not in the trusted store", false, "localhost", {"error 2", "close 1006"}},
        {"trusted, another name", true, "127.0.0.1", {"error 2", "close 1006"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, also when not trusting, because the setting is static and the case
        // before may have left the certificate in place.
        WebSocket::setTrustedCertificates(c.trust ? s_pem : "");
        auto recorder = std::make_shared<Recorder>();
        recorder->whenOpen = [](WebSocket& ws) { ws.send("over tls"); };
        recorder->whenMessage = [](WebSocket& ws) { ws.close(); };
        WebSocket ws;
        ASSERT_TRUE(ws.init(recorder, "wss://" + c.host + ":" + std::to_string(s_peer->port()) + "/echo"));
        ASSERT_TRUE(drainUntil([&] { return recorder->closed; }));
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_EQ(recorder->faults, std::vector<std::string>{});
    }
}

TEST_F(SecureWebSocketTest, ReadsEveryMessageWholeHoweverTheSocketCutsTheStream) {
    WebSocket::setTrustedCertificates(s_pem);
    for (const StreamCase& c : streamCases())
        expectStream(c, "wss://localhost:" + std::to_string(s_peer->port()), *s_peer, s_peer->lines().size());
}

}  // namespace
