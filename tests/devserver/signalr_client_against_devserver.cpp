/*
 * Runs the system's hub client against a live dev server and checks what reaches the game as
 * events. Each test logs in (or forges a cookie), calls connect, and then alternates between
 * sending and awaitMethod, which steps the director's frames while it looks for a hub method among
 * the collected events. Events travel from the client through the global dispatcher into the
 * vector the test passed for that event name. The cursor a test keeps beside its vector makes the
 * order of arrival part of the check.
 */
#include "net/SignalRClient.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DevServerFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"

namespace {

// The system's own hub client against the dev server, driven by frames as the game drives it.
class SignalRClientAgainstDevServer : public DevServerFixture {
protected:
    // The director is shared by the whole process, so it is reset before the server starts and
    // again in TearDown, which keeps one test's state out of the next.
    void SetUp() override {
        engine::Director::instance().reset();
        DevServerFixture::SetUp();
    }

    void TearDown() override {
        // The clients go first, while the socket layer and the server they use are still up; the
        // server is the last to stop.
        m_clients.clear();
        engine::WebSocket::shutdown();
        engine::Director::instance().reset();
        DevServerFixture::TearDown();
    }

    // A client of `path` ("/signalr") whose events land in `events`, connected with the session cookie.
    std::shared_ptr<SignalRClient> connect(const std::string& path, const std::string& hub,
                                           const std::string& event, std::vector<std::string>& events) {
        // Only the first connect for an event name adds a listener. A second one would store each
        // event twice.
        if (m_listened.insert(event).second)
            engine::EventDispatcher::instance().addCustomEventListener(
                event,
                [this, event](const engine::CustomEvent& e) { m_sink[event]->emplace_back(e.data()); });
        // Only a pointer is kept, so the vector must outlive the frames that deliver into it.
        // Connecting again under the same event name redirects its events to the new vector.
        m_sink[event] = &events;
        auto client = std::make_shared<SignalRClient>(base() + path + "/negotiate", hub, event);
        // The cookie is taken from the global at this moment, so the login or the forging must
        // come before connect.
        client->connect(g_strCookie);
        m_clients.push_back(client);
        return client;
    }

    // The first event from `from` on that holds the hub-to-client method; frames step meanwhile.
    std::optional<rapidjson::Document> awaitMethod(std::vector<std::string>& events,
                                                   const std::string& method, size_t& from) {
        // This is a plain text search that counts on JSON without spaces. The outer "M" is
        // followed by a bracket, not a quote, so it does not match.
        const std::string needle = "\"M\":\"" + method + "\"";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // The cursor belongs to the caller and ends one past the match. Events skipped on the
            // way are not looked at again, so methods must be awaited in the order they arrive.
            for (; from < events.size(); ++from)
                if (events[from].find(needle) != std::string::npos) return parseJsonText(events[from++]);
            engine::Director::instance().step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

private:
    // Holds the clients until TearDown, so a test may ignore what connect returns.
    std::vector<std::shared_ptr<SignalRClient>> m_clients;
    std::set<std::string> m_listened;
    std::map<std::string, std::vector<std::string>*> m_sink;
};

TEST_F(SignalRClientAgainstDevServer, JoinsSpinsAndIsEndedByASecondDevice) {
    ASSERT_TRUE(login("demo1", "demo123").ok);
    std::vector<std::string> events;
    size_t seen = 0;
    auto client = connect("/signalr", "gameHub", "GameNotify", events);
    ASSERT_TRUE(awaitMethod(events, "opened", seen));
    // The format spells the argument list of the call: this one gives 0,1, while the quoted %s of
    // the spin below gives one JSON string, "1,2,5".
    client->send("PlayGame", "%d,%d", 0, 1);
    const auto joined = awaitMethod(events, "joinGame", seen);
    ASSERT_TRUE(joined);
    EXPECT_EQ((*joined)["M"][0]["A"][0]["SpinData"]["Balance"].GetInt64(), 5000000);
    // Forcing a line win before the spin makes the prize certain to be above zero. The balance
    // must then be 5000000 less the 300 staked, plus that prize.
    ASSERT_EQ(get(base() + "/dev/slot/force?outcome=lines&account=demo1").status, 200);
    client->send("Spin", "\"%s\"", "1,2,5");
    const auto result = awaitMethod(events, "resultSpin", seen);
    ASSERT_TRUE(result);
    const auto& data = (*result)["M"][0]["A"][0]["SpinData"];
    EXPECT_GT(data["TotalPrizeValue"].GetInt64(), 0);
    EXPECT_EQ(data["Balance"].GetInt64(), 5000000 - 300 + data["TotalPrizeValue"].GetInt64());

    // A second login to the same account ends the first session once its connection opens. The
    // other event name gives this client a vector of its own, so the notice to the first client
    // can be told apart.
    ASSERT_TRUE(login("demo1", "demo123").ok);
    std::vector<std::string> secondEvents;
    size_t secondSeen = 0;
    connect("/signalr", "gameHub", "GameNotify2", secondEvents);
    ASSERT_TRUE(awaitMethod(secondEvents, "opened", secondSeen));
    const auto kicked = awaitMethod(events, "message", seen);
    ASSERT_TRUE(kicked);
    EXPECT_STREQ((*kicked)["M"][0]["A"][0].GetString(), "Tài khoản của bạn đã đăng nhập trên thiết bị khác.");
    EXPECT_TRUE(awaitMethod(events, "closed", seen));
    EXPECT_FALSE(client->isConnected());
    expectConserved("after the client's spin");
}

TEST_F(SignalRClientAgainstDevServer, ChatsWithTextThatNeedsEscaping) {
    ASSERT_TRUE(login("demo2", "demo123").ok);
    std::vector<std::string> events;
    size_t seen = 0;
    auto client = connect("/chat", "chatHub", "EventSocket", events);
    ASSERT_TRUE(awaitMethod(events, "opened", seen));
    client->send("RegisterChat", "\"%s\"", "MarlunePrivate");
    ASSERT_TRUE(awaitMethod(events, "listLastMessages", seen));
    // Quotes inside the text are escaped by the caller: the C++ literal leaves a backslash before
    // each quote, which JSON reading removes again before the comparison below.
    client->send("SendMessage", "\"%s\",\"%s\"", "chào \\\"bạn\\\"", "MarlunePrivate");
    const auto received = awaitMethod(events, "receiveMessage", seen);
    ASSERT_TRUE(received);
    const auto& message = (*received)["M"][0]["A"][0];
    EXPECT_STREQ(message["n"].GetString(), "Người Chơi Hai");
    EXPECT_STREQ(message["c"].GetString(), "chào \"bạn\"");
}

TEST_F(SignalRClientAgainstDevServer, AForgedCookieNeverOpens) {
    g_strCookie = " VSID=forged";
    std::vector<std::string> events;
    connect("/signalr", "gameHub", "GameNotify", events);
    // Silence cannot be awaited, so frames run for a fixed half second in which an event would
    // have time to show.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < deadline) {
        engine::Director::instance().step(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The streamed front() is evaluated only when the check fails, and then the vector is not
    // empty.
    EXPECT_TRUE(events.empty()) << "a refused negotiation ends silently: " << events.front();
}

}  // namespace
