/*
 * Drives the client's mini-game connection through one betting round on a live dev server and
 * checks that two games share it without mixing their methods. Messages arrive through the global
 * dispatcher while stepUntil steps frames, and pile up as raw text in one vector. From that vector
 * seen() builds a fresh summary of invocations, answers and session states whenever it is asked.
 * The test sends its calls, waits for the last answer, moves the round on through a development
 * endpoint, and compares the summary with the exact set of methods expected for each hub.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DevServerFixture.h"
#include "app/Events.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"
#include "net/CWebSocketConnection.h"
#include "net/ProtocolNames.h"

namespace {

using namespace std::chrono_literals;
namespace names = minigame;

// The client's own mini-game connection against the dev server, stepped as the game steps it.
class TaiXiuClientConnection : public DevServerFixture {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        // Ten minutes a phase keeps the clock from moving the round during a test, so only the
        // next-phase endpoint changes it.
        options.taiXiuPhases = {10min, 10min, 10min};
    }

    void SetUp() override {
        engine::Director::instance().reset();
        DevServerFixture::SetUp();
        // Added after the director's reset and the server's start; the id is kept because the
        // listener captures this fixture and must be removed in TearDown.
        m_listener = engine::EventDispatcher::instance().addCustomEventListener(
            events::kOnMiniGameSocket,
            [this](const engine::CustomEvent& event) { messages.emplace_back(event.data()); });
    }

    void TearDown() override {
        // The listener goes first, so nothing said while the connection and the sockets close is
        // written into the fixture.
        engine::EventDispatcher::instance().removeListener(m_listener);
        connection.reset();
        engine::WebSocket::shutdown();
        engine::Director::instance().reset();
        DevServerFixture::TearDown();
    }

    // Steps frames until `done` holds; false when ten seconds pass.
    template <class Done>
    bool stepUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The condition is tested before the deadline, so one that already holds returns true
        // without stepping a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            engine::Director::instance().step(0);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Every hub invocation delivered so far: (hub, method) with its arguments; and the answers by "I".
    struct Seen {
        // A multimap keeps repeated pushes of the same method, such as the regular room totals.
        std::multimap<std::string, std::string> methodsByHub;
        std::map<std::string, std::string> answers;
        std::vector<std::string> sessions;  // the "A" of each currentSession, as text
    };
    // Reads all the messages from the start on every call, so it keeps no cursor and can be used
    // inside a wait condition.
    Seen seen() const {
        Seen out;
        for (const std::string& text : messages) {
            const auto message = parseJsonText(text);
            // HasMember needs an object, so other texts are passed over first.
            if (!message.IsObject()) continue;
            // Calls go out with a number as their "I", but the answers carry it as text, so they
            // are looked up as "0", "1" and "2". A whole number in "R" is stored as its digits,
            // null as "null", and other types as "(other)".
            if (message.HasMember("R") && message.HasMember("I"))
                out.answers[message["I"].GetString()] = message["R"].IsInt()
                                                            ? std::to_string(message["R"].GetInt())
                                                        : message["R"].IsNull() ? "null"
                                                                                : "(other)";
            if (!message.HasMember("M")) continue;
            for (const auto& call : message["M"].GetArray()) {
                out.methodsByHub.emplace(call["H"].GetString(), call["M"].GetString());
                if (std::string(call["M"].GetString()) == names::kCurrentSession)
                    out.sessions.push_back(std::to_string(call["A"][0]["GameStatus"].GetInt()));
            }
        }
        return out;
    }

    std::shared_ptr<CWebSocketConnection> connection;
    std::vector<std::string> messages;

private:
    engine::EventDispatcher::ListenerId m_listener = 0;
};

TEST_F(TaiXiuClientConnection, OneConnectionCarriesTheDiceGameAndAnotherGameEachWithItsOwnMethods) {
    ASSERT_TRUE(login("demo1", "demo123").ok);
    connection = std::make_shared<CWebSocketConnection>();
    const std::string service = "127.0.0.1:" + std::to_string(mainPort()) + "/minigame";
    connection->connect("ws://" + service + "/connect", events::kOnMiniGameSocket, minigame::kTaiXiu.hub,
                        "http://" + service + "/negotiate");
    // The calls below need an open connection, which is state 1 here.
    ASSERT_TRUE(stepUntil([&] { return connection->getState() == 1; }));
    // The invocations as the games compose them.
    connection->send(R"({"H":"taiXiuHub","M":"GetCurrentRoomsTaiXiu","A":[1],"I":0})");
    connection->send(R"({"H":"taiXiuHub","M":"SetBetTaiXiu","A":[1,2,1000],"I":1})");
    connection->send(R"({"H":"miniPokerHub","M":"GetTopAccounts","A":[1,16,10],"I":2})");
    // Waits for the answer to the call sent last. The earlier answers are read with at(), which
    // throws if one is missing.
    ASSERT_TRUE(stepUntil([&] { return seen().answers.count("2") != 0; }));
    // From betting the round steps to closed, status 0. The dice are not rolled in that phase, so
    // no result method belongs in the expected set.
    ASSERT_EQ(get(base() + "/dev/taixiu/next-phase").status, 200);
    ASSERT_TRUE(stepUntil([&] { return !seen().sessions.empty() && seen().sessions.back() == "0"; }));

    const Seen got = seen();
    EXPECT_EQ(got.answers.at("0"), "null");
    EXPECT_EQ(got.answers.at("1"), "0") << "the bet accepted";
    EXPECT_EQ(got.answers.at("2"), "null");
    std::map<std::string, std::set<std::string>> byHub;
    // Sets drop the repeats: how many room totals arrive depends on timing, but which methods come
    // under which hub does not. A method under the wrong hub, or an extra one, fails the
    // comparison.
    for (const auto& [hub, method] : got.methodsByHub)
        byHub[hub].insert(method);
    const std::map<std::string, std::set<std::string>> expected = {
        {minigame::kTaiXiu.hub,
         {"opened", names::kCurrentSession, names::kCurrentRoomsInfo, names::kGameHistory,
          names::kBetOfAccount}},
        {minigame::kPokerSlot.hub, {"pokerSlotTopWinner"}},
    };
    EXPECT_EQ(byHub, expected);
    EXPECT_EQ(got.sessions, (std::vector<std::string>{"1", "0"})) << "on opening, then at the change";
    expectConserved("after the client's bet");
}

}  // namespace
