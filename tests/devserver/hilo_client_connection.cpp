// Hi-Lo through the client's own mini-game connection (CWebSocketConnection), opened under Hi-Lo's
// hub: the texts it sends are built as the game builds them, and what it delivers is the server's
// frame exactly as written, so the JSON types are the wire's own (a rate with a fraction).
#include "net/CWebSocketConnection.h"

#include <cstdio>
#include <string>
#include <vector>

#include "DevServerFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/scene/Director.h"

namespace {

const char* kEvent = "OnMiniGameSocket";

class HiLoClientConnection : public DevServerFixture {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        DevServerFixture::SetUp();
        engine::EventDispatcher::instance().addCustomEventListener(
            kEvent, [this](const engine::CustomEvent& e) { m_events.emplace_back(e.data()); });
    }

    void TearDown() override {
        m_connection.reset();
        engine::WebSocket::shutdown();
        engine::Director::instance().reset();
        DevServerFixture::TearDown();
    }

    void open() {
        const std::string url = base() + "/minigame";
        std::string socket = url + "/connect";
        socket.replace(0, 4, "ws");
        m_connection = std::make_shared<CWebSocketConnection>();
        m_connection->connect(socket, kEvent, "hiLoHub", url + "/negotiate");
        ASSERT_TRUE(await("\"M\":\"opened\""));
    }

    // An invocation as the games write it: {"H":hub,"M":method,"A":[arguments],"I":n}.
    void send(const char* hub, const char* method, const std::string& arguments) {
        char text[256];
        std::snprintf(text, sizeof text, "{\"H\":\"%s\",\"M\":\"%s\",\"A\":[%s],\"I\":%d}", hub, method,
                      arguments.c_str(), m_index++);
        m_connection->send(text);
    }

    // The next message delivered that holds `needle`, frames stepping meanwhile.
    std::optional<std::string> await(const std::string& needle) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (; m_seen < m_events.size(); ++m_seen)
                if (m_events[m_seen].find(needle) != std::string::npos) return m_events[m_seen++];
            engine::Director::instance().step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<CWebSocketConnection> m_connection;
    std::vector<std::string> m_events;
    size_t m_seen = 0;
    int m_index = 0;
};

TEST_F(HiLoClientConnection, APlayComesBackWithItsRatesAsFractionsAndTheDiceGameKeepsItsOwnLists) {
    ASSERT_TRUE(login("demo1", "demo123").ok);
    ASSERT_EQ(get(base() + "/dev/cardslot/cards?cards=12").status, 200);  // an ace: nothing is higher
    open();
    send("hiLoHub", "GetJackpotCardSlot", "1,1");
    const auto jackpot = await("jackpotCardSlot");
    ASSERT_TRUE(jackpot);
    EXPECT_NE(jackpot->find(R"({"H":"hiLoHub","M":"jackpotCardSlot","A":[{"Jackpot":50000,)"),
              std::string::npos)
        << *jackpot;

    // The same connection calls the dice game's hub: its list comes back under its own hub and name.
    send("taiXiuHub", "GetTopAccounts", "1,15,10");
    const auto dice = await("taiXiuTopWinner");
    ASSERT_TRUE(dice);
    EXPECT_NE(dice->find(R"({"H":"taiXiuHub","M":"taiXiuTopWinner","A":[)"), std::string::npos) << *dice;
    EXPECT_EQ(dice->find("CardSlot"), std::string::npos) << *dice;

    send("hiLoHub", "SetBetCardSlot", "1,0,1,1");
    const auto played = await("resultCardSlotSetBet");
    ASSERT_TRUE(played);
    EXPECT_NE(played->find(R"("betRateUp":0.0,"betRateDown":1.0306,"balance":4999000,)"), std::string::npos)
        << *played;
    const auto frame = parseJsonText(*played);
    ASSERT_TRUE(frame.IsObject() && frame["M"].IsArray() && frame["M"].Size() == 2) << *played;
    EXPECT_STREQ(frame["M"][0]["M"].GetString(), "resultCardSlotSetBet");
    const auto& result = frame["M"][0]["A"][0];
    EXPECT_TRUE(result["betRateUp"].IsDouble());
    EXPECT_TRUE(result["betRateDown"].IsDouble());
    EXPECT_TRUE(result["balance"].IsInt64());
    EXPECT_EQ(result["cardId"].GetInt(), 12);
    // The pool the game shows moved with the stake: said after the result, in the same frame.
    EXPECT_NE(played->find(R"("M":"jackpotCardSlot","A":[{"Jackpot":50010,)"), std::string::npos) << *played;
}

}  // namespace
