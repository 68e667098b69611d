/*
 * Tests SignalRClient against a scripted hub peer, from deriving the socket address through
 * negotiation, invocations, pings and replies to the various ways a connection ends. start() must
 * launch the peer before a client is made, because the client's address points at it. The client
 * then negotiates over HTTP, opens the socket and dispatches texts under kEvent, which collect in
 * events. In the other direction, the peer's "invoke" lines show exactly what the client sent.
 * Pings follow virtual time, so tests move them with advance() instead of waiting.
 */
#include "net/SignalRClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "HubPeerTest.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/network/NetworkActivity.h"
#include "support/SelfSignedCertificate.h"

namespace {

using namespace std::chrono_literals;

const std::string kHub = "gamehub";
const std::string kEvent = "GameNotify";
const std::string kCookie = " SID=abc";

std::string stateMessage(const std::string& method, const std::string& argument) {
    return "{\"C\":\"\",\"M\":[{\"H\":\"" + kHub + "\",\"M\":\"" + method + "\",\"A\":[\"" + argument +
           "\"]}]}";
}
const std::string kOpened = stateMessage("opened", "websocket opened");
const std::string kClosed = stateMessage("closed", "websocket instance closed");

std::string hubInvocation(const std::string& method, const std::string& args) {
    return "{\"C\":\"d-7,1\",\"M\":[{\"H\":\"" + kHub + "\",\"M\":\"" + method + "\",\"A\":[" + args + "]}]}";
}

TEST(SignalRClientAddress, ConnectAddressReplacesEveryHttpThenEveryNegotiate) {
    struct Case {
        std::string negotiate;
        std::string connect;
    };
    // The replacement is plain text work, not URL parsing: "http" turns into "ws" even within a
    // host name, and https becomes wss because its s is left over. Only "negotiate" after a slash
    // is replaced, as the last row shows: /negotiatenegotiate becomes /connectnegotiate.
    const std::vector<Case> cases = {
        {"http://game.example/signalr/negotiate", "ws://game.example/signalr/connect"},
        {"https://game.example:8443/signalr/negotiate", "wss://game.example:8443/signalr/connect"},
        {"http://httpbin/negotiate/negotiate?x=http", "ws://wsbin/connect/connect?x=ws"},
        {"httphttp://h/negotiatenegotiate", "wsws://h/connectnegotiate"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignalRClient(c.negotiate, kHub, kEvent).getConnectAddress(), c.connect) << c.negotiate;
}

class SignalRClientTest : public testsupport::HubPeerTest {
protected:
    void start(std::vector<std::string> extra = {}) {
        // The bounds after --tid must match the range(0, 10) with which the negotiation test
        // predicts the number.
        std::vector<std::string> args = {"--hub", kHub, "--cookie", kCookie, "--tid", "0", "10"};
        args.insert(args.end(), extra.begin(), extra.end());
        startPeer(args, kEvent);
    }

    // Connected and "opened" delivered.
    void open(const std::string& scheme = "http", const std::string& host = "127.0.0.1") {
        client = std::make_shared<SignalRClient>(address(scheme, "/signalr/negotiate", host), kHub, kEvent);
        client->connect(kCookie);
        ASSERT_TRUE(stepUntilEvents(1));
        ASSERT_EQ(events[0], kOpened);
        ASSERT_TRUE(client->isConnected());
    }

    std::shared_ptr<SignalRClient> client;
};

TEST_F(SignalRClientTest, NegotiatesWithTwoHeaderLinesAndOpensTheCheckedAddress) {
    start();
    // The first draw after seeding is taken here, then the seed is set again so that the client
    // draws the same number. Another draw from this generator before the client's own would break
    // the prediction.
    engine::Random::instance().seed(77);
    const int tid = engine::Random::instance().range(0, 10);
    engine::Random::instance().seed(77);
    open();
    EXPECT_TRUE(peerSays("negotiate-ok"));
    EXPECT_TRUE(peerSays("connect-ok"));
    EXPECT_EQ(peerLines("tid "), std::vector<std::string>{"tid " + std::to_string(tid)});
    EXPECT_EQ(peerLines("problem"), std::vector<std::string>{});
}

TEST_F(SignalRClientTest, DeliversEachJsonTextOnItsOwnWhereverTheFramesCutThem) {
    start();
    open();
    struct Case {
        std::string scenario;
        std::vector<std::string> events;
    };
    // The order of the rows matters. Invocations are numbered from 0, so "reply" in sixth place is
    // number 5, and its expected text holds "I":"5". Adding or moving a row before it changes that
    // number. "twoInOne" needs two events from one frame, and the second "keepAlive" shows that
    // texts still arrive after a binary frame.
    const std::vector<Case> cases = {
        {"split", {"{\"C\":\"d-1\",\"M\":[{\"H\":\"gamehub\",\"M\":\"resultSpin\",\"A\":[{\"Win\":100}]}]}"}},
        {"twoInOne", {"{\"C\":\"a\",\"M\":[]}", "{\"C\":\"b\",\"M\":[]}"}},
        {"keepAlive", {"{}"}},
        {"brace", {hubInvocation("newMessage", "\"a{b\""), hubInvocation("newMessage", "\"c}\"")}},
        {"invoke", {hubInvocation("joinRoom", "{\"RoomID\":2,\"Players\":[1,2]}")}},
        {"reply", {"{\"I\":\"5\",\"R\":{\"Balance\":5000}}"}},
        {"binary", {}},
        {"keepAlive", {"{}"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.scenario);
        events.clear();
        // The arguments are formatted in printf style into raw JSON, so the quotes around a string
        // belong to the format.
        client->send("Script", "\"%s\"", c.scenario.c_str());
        ASSERT_TRUE(peerSays("invoke {\"H\":\"gamehub\",\"M\":\"Script\",\"A\":[\"" + c.scenario +
                             "\"],\"I\":" + std::to_string(i) + "}"));
        if (!c.events.empty()) {
            ASSERT_TRUE(stepUntilEvents(c.events.size()));
        }
        stepFor(50ms);
        EXPECT_EQ(events, c.events);
    }
    EXPECT_EQ(peerLines("problem"), std::vector<std::string>{});
}

TEST_F(SignalRClientTest, NumbersInvocationsFromOpenAndPingsEveryTenSecondsOfVirtualTime) {
    start();
    client = std::make_shared<SignalRClient>(address("http", "/signalr/negotiate"), kHub, kEvent);
    // This send and the one during negotiation are dropped and use up no number: PlayGame, the
    // first after the open, goes out as 0.
    client->send("Spin", "\"%s\"", "before any socket");
    client->connect(kCookie);
    client->send("Spin", "\"%s\"", "while negotiating");
    ASSERT_TRUE(stepUntilEvents(1));
    ASSERT_EQ(events[0], kOpened);

    client->send("PlayGame", "%d,%d", 1, 2);
    // Stops just short of the ten seconds, so SendMessage takes number 1 ahead of the first ping,
    // which becomes number 2 once the last 0.1 has passed.
    advance(9.9);
    // A text this long would show any fixed-size buffer in the formatting, as the peer must report
    // it uncut.
    const std::string text(100000, 'x');
    client->send("SendMessage", "\"%s\",\"%s\"", "room", text.c_str());
    advance(0.1);
    ASSERT_TRUE(peerSays("\"PingPong\""));
    advance(10);
    ASSERT_TRUE(peerSays("\"I\":3}"));
    // Waits for anything beyond the four expected invocations, since the comparison is with the
    // complete list.
    stepFor(100ms);
    const std::vector<std::string> expected = {
        "invoke {\"H\":\"gamehub\",\"M\":\"PlayGame\",\"A\":[1,2],\"I\":0}",
        "invoke {\"H\":\"gamehub\",\"M\":\"SendMessage\",\"A\":[\"room\",\"" + text + "\"],\"I\":1}",
        "invoke {\"H\":\"gamehub\",\"M\":\"PingPong\",\"A\":[],\"I\":2}",
        "invoke {\"H\":\"gamehub\",\"M\":\"PingPong\",\"A\":[],\"I\":3}",
    };
    EXPECT_EQ(peerLines("invoke"), expected);
}

TEST_F(SignalRClientTest, AnInvocationIsNetworkWorkUntilTheReplyWithItsNumberAndPingsAreNot) {
    start();
    open();
    ASSERT_EQ(engine::NetworkActivity::inFlight(), 0u);
    // Takes number 0 without counting as work in flight. The two scripts below therefore get 1 and
    // 2, which is why the reply is expected with "I":"2".
    client->pingPong();
    EXPECT_EQ(engine::NetworkActivity::inFlight(), 0u);
    client->send("Script", "\"%s\"", "keepAlive");  // answered with "{}", not a reply
    client->send("Script", "\"%s\"", "reply");      // answered with {"I":"2",...}
    EXPECT_EQ(engine::NetworkActivity::inFlight(), 2u);
    // Only the invocation whose number comes back is settled. Number 1 was answered with "{}",
    // which names no invocation, so it stays in flight until the connection ends.
    ASSERT_TRUE(stepUntil([&] { return engine::NetworkActivity::inFlight() == 1u; }));
    EXPECT_EQ(events.back(), "{\"I\":\"2\",\"R\":{\"Balance\":5000}}");
    // A connection that ends leaves nothing to wait for.
    client->send("Script", "\"%s\"", "close:4000");
    ASSERT_TRUE(stepUntil([&] { return !client->isConnected(); }));
    EXPECT_EQ(engine::NetworkActivity::inFlight(), 0u);
}

TEST_F(SignalRClientTest, AServerCloseIsReportedAndStopsThePing) {
    start();
    open();
    client->send("Script", "\"%s\"", "close:4000");
    ASSERT_TRUE(stepUntilEvents(2));
    EXPECT_EQ(events[1], kClosed);
    EXPECT_FALSE(client->isConnected());
    client->send("Spin", "\"%s\"", "no socket");
    // Thirty seconds would bring three pings if the timer still ran. The counts below allow
    // neither a ping nor the "Spin" sent after the close.
    advance(30);
    ASSERT_TRUE(peerSays("close:4000"));  // the peer's lines may come later than the close
    stepFor(100ms);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(peerLines("invoke").size(), 1u);
}

TEST_F(SignalRClientTest, ALostConnectionIsAnErrorWithItsCodeThenAClose) {
    start();
    std::mutex mutex;
    std::vector<std::string> logged;
    auto previous = engine::setLogSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        logged.push_back(line);
    });
    open();
    client->send("Script", "\"%s\"", "drop");
    // The three are opened, error and closed; the error comes before the close.
    ASSERT_TRUE(stepUntilEvents(3));
    // Put back before the search below, which reads logged without taking the mutex.
    engine::setLogSink(std::move(previous));
    EXPECT_EQ(events[1],
              "{\"C\":\"\",\"M\":[{\"H\":\"gamehub\",\"M\":\"error\",\"A\":[\"websocket Error was fired, "
              "error code:: 5\"]}]}");
    EXPECT_EQ(events[2], kClosed);
    EXPECT_NE(std::find(logged.begin(), logged.end(), "WebSocket error code: 5"), logged.end());
}

// One reply mode of the peer and the full list of events it must lead to. GoogleTest finds PrintTo
// through the parameter's type and prints the mode's name instead of raw bytes.
struct NegotiationCase {
    std::string reply;
    std::vector<std::string> events;
    friend void PrintTo(const NegotiationCase& c, std::ostream* os) { *os << c.reply; }
};

// Joins the fixture's helpers with GetParam(), which TEST_P needs.
class SignalRNegotiationTest : public SignalRClientTest,
                               public ::testing::WithParamInterface<NegotiationCase> {};

TEST_P(SignalRNegotiationTest, AFailedNegotiationEndsSilentlyAndATokenlessOneIsRefusedByTheHub) {
    const NegotiationCase& c = GetParam();
    start({"--negotiate", c.reply});
    client = std::make_shared<SignalRClient>(address("http", "/signalr/negotiate"), kHub, kEvent);
    client->connect(kCookie);
    ASSERT_TRUE(peerSays("negotiate-ok"));
    // An expected lack of events means something only after the work has ended, so the test steps
    // until the network is idle before it compares.
    ASSERT_TRUE(stepUntilNetworkIdle());
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(peerLines("connect-ok"), std::vector<std::string>{});
}

// The reply doubles as the test's name suffix, so each one must be unique and made of letters,
// digits or underscores. "notoken" is the one mode in which a socket is tried: it yields error 3
// and a close, but never "opened".
INSTANTIATE_TEST_SUITE_P(
    Replies, SignalRNegotiationTest,
    ::testing::Values(NegotiationCase{"empty", {}}, NegotiationCase{"garbage", {}},
                      NegotiationCase{"fail", {}},
                      NegotiationCase{
                          "notoken",
                          {"{\"C\":\"\",\"M\":[{\"H\":\"gamehub\",\"M\":\"error\",\"A\":[\"websocket "
                           "Error was fired, error code:: 3\"]}]}",
                           kClosed}}),
    [](const auto& info) { return info.param.reply; });

TEST_F(SignalRClientTest, ClosingOrDroppingTheClientClosesTheSocketNormally) {
    start();
    open();
    client->close();
    ASSERT_TRUE(stepUntilEvents(2));
    EXPECT_EQ(events[1], kClosed);
    EXPECT_TRUE(peerSays("closed 1000"));
    // The first client has already caused a "closed 1000" line. Searching from this position makes
    // sure that the later match belongs to the second client.
    const size_t mark = peer.lines().size();

    // The owner drops the client from inside its own event, as the home screen does.
    events.clear();
    g_webSocketGame = std::make_shared<SignalRClient>(address("http", "/signalr/negotiate"), kHub, kEvent);
    // Watches the client without keeping it alive, so expired() shows whether the reset inside the
    // event released the last owner.
    std::weak_ptr<SignalRClient> weak = g_webSocketGame;
    onEvent = [](const std::string&) { g_webSocketGame.reset(); };
    g_webSocketGame->connect(kCookie);
    ASSERT_TRUE(stepUntilEvents(1));
    EXPECT_TRUE(weak.expired());
    // Two ping periods pass, enough to expose a timer that outlived the client. The dropped client
    // must not report its own close either, so "opened" stays the only event.
    advance(20);
    stepFor(100ms);
    EXPECT_EQ(events, std::vector<std::string>{kOpened});
    EXPECT_TRUE(peerSays("closed 1000", mark));
    EXPECT_EQ(peerLines("invoke"), std::vector<std::string>{}) << "no ping from a dropped client";
}

TEST_F(SignalRClientTest, ASecureNegotiateAddressGivesASecureHubAddress) {
    const testsupport::SelfSignedCertificate identity = testsupport::makeSelfSignedCertificate("localhost");
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("vantor-hub-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so each file is complete before the
    // peer is started with it.
    std::ofstream(folder / "cert.pem") << identity.certificatePem;
    std::ofstream(folder / "key.pem") << identity.keyPem;
    start({"--tls", (folder / "cert.pem").string(), (folder / "key.pem").string()});
    // Relies on the peer having read both files by the time start() returns.
    std::filesystem::remove_all(folder);
    // Negotiation goes through HttpClient and the hub connection through WebSocket, each with its
    // own trust setting. Both need the certificate before open().
    engine::HttpClient::instance().setTrustedCertificates(identity.certificatePem);
    engine::WebSocket::setTrustedCertificates(identity.certificatePem);

    open("https", "localhost");
    EXPECT_EQ(client->getConnectAddress(), address("wss", "/signalr/connect", "localhost"));
    client->send("Script", "\"%s\"", "keepAlive");
    ASSERT_TRUE(stepUntilEvents(2));
    EXPECT_EQ(events[1], "{}");
    EXPECT_EQ(peerLines("problem"), std::vector<std::string>{});
}

}  // namespace
