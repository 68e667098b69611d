/*
 * Runs a CWebSocketConnection against a scripted hub peer and compares what arrives with exact
 * texts. A test calls start() first, which launches the peer and makes the connection, then
 * connect() or open(). After that it sends script() texts that name the scenario the peer is to
 * play. Results come back on two paths: texts dispatched under kEvent collect in events while the
 * test steps, and the peer's own report of what it received is read through peerSays() and
 * peerLines().
 */
#include "net/CWebSocketConnection.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HubPeerTest.h"
#include "app/Session.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/network/NetworkActivity.h"

namespace {

using namespace std::chrono_literals;

const std::string kHub = "minigamehub";
const std::string kEvent = "OnMiniGameSocket";
// Expected as "C" in the texts the connection makes about its own socket. Texts from
// hubInvocation() carry "d-7,1" instead, so a comparison tells the two sources apart.
const std::string kCursor = "B,0|xFC,4|xFD,1|xFE,0|v_D,4FB";

std::string stateMessage(const std::string& method, const std::string& argument) {
    return "{\"C\":\"" + kCursor + "\",\"M\":[{\"H\":\"" + kHub + "\",\"M\":\"" + method + "\",\"A\":[\"" +
           argument + "\"]}]}";
}
const std::string kOpened = stateMessage("opened", "websocket opened");
const std::string kClosed = stateMessage("closed", "websocket instance closed");

// args is pasted in as raw JSON, so a string argument brings its own quotes: ("after",
// "\"glued\"") ends in "M":"after","A":["glued"]}]}.
std::string hubInvocation(const std::string& method, const std::string& args) {
    return "{\"C\":\"d-7,1\",\"M\":[{\"H\":\"" + kHub + "\",\"M\":\"" + method + "\",\"A\":[" + args + "]}]}";
}

// send() puts the text on the wire as given, so the whole invocation, number included, is written
// here. script("drop", 0) gives {"H":"minigamehub","M":"Script","A":["drop"],"I":0}.
std::string script(const std::string& scenario, int number) {
    return "{\"H\":\"" + kHub + "\",\"M\":\"Script\",\"A\":[\"" + scenario +
           "\"],\"I\":" + std::to_string(number) + "}";
}

class MiniGameConnectionTest : public testsupport::HubPeerTest {
protected:
    // May run several times in one test: each call starts a peer with its own extra options and
    // replaces the connection with a new one. The cookie is set before args is built because args
    // copies it.
    void start(std::vector<std::string> extra = {}) {
        g_strCookie = " SID=mini";
        std::vector<std::string> args = {"--hub", kHub,    "--cookie", g_strCookie, "--api-key",
                                         "1",     "--tid", "1",        "11"};
        args.insert(args.end(), extra.begin(), extra.end());
        startPeer(args, kEvent);
        connection = std::make_shared<CWebSocketConnection>();
    }

    void connect() {
        connection->connect(address("ws", "/minigame/connect"), kEvent, kHub,
                            address("http", "/minigame/negotiate"));
    }

    // Returns void because the ASSERT macros return from the function they stand in. A failure
    // here therefore ends this helper, not the test that called it.
    void open() {
        connect();
        ASSERT_TRUE(stepUntilEvents(1));
        ASSERT_EQ(events[0], kOpened);
    }

    std::shared_ptr<CWebSocketConnection> connection;
};

TEST_F(MiniGameConnectionTest, NegotiatesThroughTheHttpHelperAndOpensWithTheSessionCookie) {
    start();
    // Seeding, drawing and seeding again with the same value makes the connection's draw
    // predictable. It holds only while the tid is the first number drawn after the seeding and its
    // range stays 1 to 11, the bounds start() also gives the peer.
    engine::Random::instance().seed(5);
    const int tid = engine::Random::instance().range(1, 11);
    engine::Random::instance().seed(5);
    EXPECT_EQ(connection->getState(), 0);
    connect();
    EXPECT_EQ(connection->getState(), 0) << "no socket while negotiating";
    ASSERT_TRUE(stepUntil([&] { return connection->getState() == 1; }));
    ASSERT_EQ(events, std::vector<std::string>{kOpened});
    EXPECT_TRUE(peerSays("negotiate-ok"));
    // The peer's lines come through a pipe of their own, maybe later than the open: its last line
    // about the handshake first.
    ASSERT_TRUE(peerSays("connect-ok"));
    // Comparing the whole list also proves that there was just one handshake.
    EXPECT_EQ(peerLines("tid "), std::vector<std::string>{"tid " + std::to_string(tid)});
    EXPECT_EQ(peerLines("problem"), std::vector<std::string>{});
}

TEST_F(MiniGameConnectionTest, DeliversEachTextOnceTheCollectedFramesParse) {
    start();
    open();
    struct Case {
        std::string scenario;
        std::vector<std::string> events;
    };
    // "brace" carries a lone { and a lone } inside strings, so counting braces without regard to
    // quotes would cut or join its two texts wrongly. "binary" expects no event, and "invoke"
    // after it shows that texts still get through.
    const std::vector<Case> cases = {
        {"split",
         {"{\"C\":\"d-1\",\"M\":[{\"H\":\"minigamehub\",\"M\":\"resultSpin\",\"A\":[{\"Win\":100}]}]}"}},
        {"brace", {hubInvocation("newMessage", "\"a{b\""), hubInvocation("newMessage", "\"c}\"")}},
        {"keepAlive", {"{}"}},
        {"binary", {}},
        {"invoke", {hubInvocation("joinRoom", "{\"RoomID\":2,\"Players\":[1,2]}")}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.scenario);
        events.clear();
        connection->send(script(c.scenario, static_cast<int>(i)));
        ASSERT_TRUE(peerSays("invoke " + script(c.scenario, static_cast<int>(i))));
        if (!c.events.empty()) {
            ASSERT_TRUE(stepUntilEvents(c.events.size()));
        }
        // Gives surplus events time to show up, since the wait above ends as soon as the expected
        // number is there. For "binary" it is the only wait before the comparison.
        stepFor(50ms);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(MiniGameConnectionTest, AMegabyteTextInAThousandFramesArrivesAsOneMessage) {
    start();
    open();
    events.clear();
    connection->send(script("split:1024x1048576", 0));
    ASSERT_TRUE(stepUntilEvents(1));
    stepFor(50ms);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_GE(events[0].size(), 1u << 20);
    rapidjson::Document document;
    document.Parse(events[0].c_str(), events[0].size());
    ASSERT_FALSE(document.HasParseError());
    // The elements are numbered from 0, so the last id plus one must equal the element count:
    // three elements would end with id 2. A lost or doubled element breaks the equality.
    EXPECT_EQ(document["M"].Size(), document["M"][document["M"].Size() - 1]["id"].GetUint() + 1);
}

TEST_F(MiniGameConnectionTest, ATextThatCannotParseIsDroppedWithOneLogLineAndTheNextMessageArrives) {
    start();
    std::mutex mutex;
    std::vector<std::string> logged;
    // The sink takes a lock because log lines may come from another thread than the test's.
    auto previous = engine::setLogSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        // A match at position 0 means the line starts with the class name. Other log lines are
        // left out, as they would upset the exact comparison below.
        if (line.rfind("CWebSocketConnection", 0) == 0) logged.push_back(line);
    });
    open();
    struct Case {
        std::string scenario;
        std::string after;
        std::string logLine;
    };
    // The limit is 8 * 1024 * 1024 = 8388608 bytes, and the second text is dropped at 8388614, six
    // bytes past it. In both cases the "after" message must be the only event, so the socket
    // outlives the drop.
    const std::vector<Case> cases = {
        {"glued", "glued", "CWebSocketConnection: dropped 32 bytes that cannot become a JSON text"},
        {"unclosed:8", "unclosed",
         "CWebSocketConnection: dropped 8388614 bytes of a message longer than 8388608 bytes"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.scenario);
        events.clear();
        connection->send(script(c.scenario, static_cast<int>(i)));
        ASSERT_TRUE(stepUntilEvents(1));
        stepFor(50ms);
        EXPECT_EQ(events, std::vector<std::string>{hubInvocation("after", "\"" + c.after + "\"")});
        std::lock_guard lock(mutex);
        EXPECT_EQ(logged, std::vector<std::string>{c.logLine});
        // Emptied under the same lock, so the next case sees only its own line.
        logged.clear();
    }
    // The sink refers to the local mutex and logged, so it has to be replaced before they go out
    // of scope.
    engine::setLogSink(std::move(previous));
}

TEST_F(MiniGameConnectionTest, SendsOnlyWhileOpenAndDropsTheSocketWhenItCloses) {
    start();
    connect();
    // Sent before the socket is open. The final list of invocations shows that it is discarded,
    // not queued until the open.
    connection->send("{\"early\":1}");
    ASSERT_TRUE(stepUntilEvents(1));
    EXPECT_EQ(connection->getState(), 1);
    connection->send("{\"H\":\"minigamehub\",\"M\":\"Bet\",\"A\":[1],\"I\":0}");
    ASSERT_TRUE(peerSays("invoke"));

    connection->send(script("close:4001", 1));
    // Three events in all: opened, the reply, closed.
    ASSERT_TRUE(stepUntilEvents(3));  // the hub's reply to "Bet", then the close
    EXPECT_EQ(events[2], kClosed);
    EXPECT_EQ(connection->getState(), 0);
    connection->send("{\"late\":1}");
    ASSERT_TRUE(peerSays("invoke " + script("close:4001", 1)));
    // Leaves time for the late text to reach the peer if it had been sent after all.
    stepFor(100ms);
    EXPECT_EQ(peerLines("invoke"),
              (std::vector<std::string>{"invoke {\"H\":\"minigamehub\",\"M\":\"Bet\",\"A\":[1],\"I\":0}",
                                        "invoke " + script("close:4001", 1)}));
}

TEST_F(MiniGameConnectionTest, ALostConnectionIsAnErrorWithTheFixedCursorThenAClose) {
    start();
    open();
    connection->send(script("drop", 0));
    ASSERT_TRUE(stepUntilEvents(3));
    EXPECT_EQ(events[1], stateMessage("error", "websocket Error was fired, error code:: 5"));
    EXPECT_EQ(events[2], kClosed);
    EXPECT_EQ(connection->getState(), 0);
}

TEST_F(MiniGameConnectionTest, WithoutANegotiateAddressOrAUsableReplyNothingHappens) {
    for (const char* reply : {"empty", "garbage", "fail"}) {
        SCOPED_TRACE(reply);
        start({"--negotiate", reply});
        connect();
        // Proves that the request reached the peer, so the silence checked below comes from the
        // reply and not from a request that never left.
        ASSERT_TRUE(peerSays("negotiate-ok"));
        ASSERT_TRUE(stepUntilNetworkIdle());
        EXPECT_EQ(events, std::vector<std::string>{});
        EXPECT_EQ(connection->getState(), 0);
        EXPECT_EQ(peerLines("connect-ok"), std::vector<std::string>{});
    }
    // Lines of the last round are already there, so only growth past this count would reveal a new
    // request.
    const size_t mark = peer.lines().size();
    connection->connect(address("ws", "/minigame/connect"), kEvent, kHub, "");
    EXPECT_EQ(engine::NetworkActivity::inFlight(), 0u) << "no request without an address";
    stepFor(200ms);
    EXPECT_EQ(peer.lines().size(), mark) << "no request without an address";
    EXPECT_EQ(events, std::vector<std::string>{});
    EXPECT_EQ(connection->getState(), 0);
}

}  // namespace
