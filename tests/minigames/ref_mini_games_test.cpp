// The mini games' shared base headless: how a message of the connection is split and routed to the
// open games, the balances, the error that closes every game, sending without an open connection,
// and the panel drag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tests/minigames/MiniGameTest.h"

namespace {

using minigametest::deliver;
using minigametest::invocation;
using minigametest::MiniGameScreenTest;

// A game that only records what the base hands it: "method args" ("reply" for an answer), and
// whether the raw text came along.
class RecordingGame : public RefMiniGames {
public:
    // The private constructor keeps std::make_shared out, hence the bare new, and leaves this
    // function as the one way to make a game, so none exists that was not also registered for the
    // connection's messages.
    static std::shared_ptr<RecordingGame> create() {
        auto game = std::shared_ptr<RecordingGame>(new RecordingGame);
        game->registerWebsocketEvent();
        return game;
    }

    // The arguments are written back to compact JSON, so a test compares a whole call as one
    // string: method a with the list 1 becomes "a [1] +raw". An answer brings no raw text and so
    // ends without the suffix.
    int onDataMiniGame(const rapidjson::Value& args, const std::string& method,
                       const std::string& raw) override {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        args.Accept(writer);
        calls.push_back(method + " " + text.GetString() + (raw.empty() ? "" : " +raw"));
        return 0;
    }

    std::vector<std::string> calls;

private:
    RecordingGame() = default;
};

using Routing = MiniGameScreenTest;

TEST_F(Routing, EachMessageIsSplitIntoItsInvocationsInOrderThenItsAnswer) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> calls;
    };
    // The first text is cut off after a complete invocation, and still nothing is expected: a
    // message must parse as a whole before any part of it is handed on. In the fourth case the
    // entry whose M is the number 5 is passed over without stopping the rest, b has no A and so
    // arrives with null, and the answer comes last.
    const Case cases[] = {
        {"not JSON", R"({"M":[{"M":"a","A":[1]})", {}},
        {"M that is no array", R"({"M":{"M":"a"},"R":1})", {}},
        {"M empty, its answer dropped too", R"({"M":[],"R":1})", {}},
        {"in order, a method that is no text skipped, then the answer",
         R"({"M":[{"M":"a","A":[1]},{"M":5,"A":[2]},{"M":"b"}],"R":3,"I":"4"})",
         {"a [1] +raw", "b null +raw", "reply 3"}},
        {"an answer alone, whatever its value", R"({"I":"0","R":"text"})", {"reply \"text\""}},
        {"an answer of null", R"({"I":"0","R":null})", {"reply null"}},
        {"neither", R"({"C":"x"})", {}},
    };
    // Invocations are handed on only while a connection object exists, as the next test shows. It
    // need not be open: this one is never connected.
    g_miniGameWebSocket = std::make_shared<CWebSocketConnection>();
    for (const Case& c : cases) {
        auto game = RecordingGame::create();
        scene->addChild(game);
        deliver(c.text);
        EXPECT_EQ(game->calls, c.calls) << c.what;
        // The scene would otherwise keep this case's game alive and listening beside those of the
        // later cases.
        game->removeFromParent();
    }
}

TEST_F(Routing, WithoutAConnectionOnlyAnswersArrive) {
    auto game = RecordingGame::create();
    scene->addChild(game);
    // The message holds both kinds, so the single recorded call shows that the invocation was
    // dropped and the answer still came through.
    deliver(R"({"M":[{"M":"a","A":[]}],"R":0})");
    EXPECT_EQ(game->calls, (std::vector<std::string>{"reply 0"}));
}

TEST_F(Routing, TwoGamesOnOneConnectionEachActOnTheirOwnMethods) {
    auto launcher = openLauncher();
    auto dice = openDice(*launcher);
    ASSERT_NE(dice, nullptr);
    auto other = RecordingGame::create();
    launcher->addChild(other, 3, "HI_LO");
    // One message carries invocations of two hubs. The base does not sort them by H: the recording
    // game gets both, and the dice game picks out what it knows by the method.
    deliver(R"({"M":[{"H":"taiXiuHub","M":"currentSession","A":[{"GameSessionID":88,"GameStatus":1,)"
            R"("RemainBetting":30,"RemainWaiting":0}]},{"H":"hiLoHub","M":"jackpotCardSlot","A":[5000]}]})");
    EXPECT_EQ(minigametest::textOf(*dice, "lblTurnID"), "@88");
    EXPECT_EQ(dice->getGameStatus(), 1);
    // Both see both; the dice game acted on its own, and ignores the card game's.
    ASSERT_EQ(other->calls.size(), 2u);
    EXPECT_EQ(other->calls[1], "jackpotCardSlot [5000] +raw");
    EXPECT_EQ(minigametest::textOf(*dice, "lblMoneyUsersTai"), "0");
}

TEST_F(Routing, AnErrorClosesEveryGameAndForgetsTheConnectionAClosedKeepsThem) {
    auto launcher = openLauncher();
    auto dice = openDice(*launcher);
    auto other = RecordingGame::create();
    launcher->addChild(other, 3, "HI_LO");
    ASSERT_NE(g_miniGameWebSocket, nullptr);
    // Two listeners for two open games; the launcher adds none of its own. The count is checked
    // here so that the zero after the error means something.
    const auto listeners = engine::EventDispatcher::instance().listenerCount(events::kOnMiniGameSocket);
    EXPECT_EQ(listeners, 2u);

    // A closed is passed to the games like any other method. Neither the games nor the global
    // connection pointer are touched by it, unlike the error further down.
    deliver(invocation("closed", R"("websocket instance closed")"));
    EXPECT_NE(launcher->getChildByName("TAI_XIU"), nullptr);
    EXPECT_NE(launcher->getChildByName("HI_LO"), nullptr);
    EXPECT_NE(g_miniGameWebSocket, nullptr);
    EXPECT_EQ(other->calls, (std::vector<std::string>{R"(closed ["websocket instance closed"] +raw)"}));

    // The test's own strong pointers have to go before the error is delivered, or they would keep
    // both games alive and the expiry checks at the end could not hold.
    std::weak_ptr<TaiXiu> goneDice = dice;
    std::weak_ptr<RecordingGame> goneOther = other;
    dice.reset();
    other.reset();
    // A second invocation follows the error in the same message, so there is still something to
    // route when the games and the connection have just gone.
    deliver(R"({"M":[{"H":"taiXiuHub","M":"error","A":["websocket Error was fired, error code:: 3"]},)"
            R"({"H":"taiXiuHub","M":"currentSession","A":[{"GameSessionID":9,"GameStatus":1}]}]})");
    EXPECT_EQ(g_miniGameWebSocket, nullptr);
    EXPECT_EQ(launcher->getChildByName("TAI_XIU"), nullptr);
    EXPECT_EQ(launcher->getChildByName("HI_LO"), nullptr);
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kOnMiniGameSocket), 0u);
    // The listeners are gone as soon as the error is handled, but the objects are only expected to
    // be destroyed after one more frame.
    testsupport::advance(1.0 / 60.0);
    EXPECT_TRUE(goneDice.expired());
    EXPECT_TRUE(goneOther.expired());
}

TEST_F(Routing, BalancesAreStoredWholeByTypeAndAnnouncedForAnyType) {
    struct Case {
        int type;
        int64_t balance;
        int64_t bit, bac;   // stored afterwards (both start at 1)
        const char* event;  // announced; empty for none
    };
    // Type 3 belongs to neither balance yet is announced, while -1 is neither stored nor
    // announced; 0 is a valid balance and does both. 5,000,000,000 does not fit in 32 bits, so it
    // would come out wrong if any step on the way narrowed it.
    const Case cases[] = {
        {1, 5000, 5000, 1, R"({"Balance":5000, "Type":1})"},
        {2, 0, 1, 0, R"({"Balance":0, "Type":2})"},
        {3, 9, 1, 1, R"({"Balance":9, "Type":3})"},
        {1, -1, 1, 1, ""},
        {2, 5'000'000'000, 1, 5'000'000'000, R"({"Balance":5000000000, "Type":2})"},
    };
    auto game = RecordingGame::create();
    scene->addChild(game);
    std::vector<std::string> announced;
    engine::EventDispatcher::instance().addCustomEventListener(
        events::kOnBalanceChange,
        [&](const engine::CustomEvent& event) { announced.emplace_back(event.data()); });
    for (const Case& c : cases) {
        // Starting from 1 tells a balance left alone from one set to 0: the second case must end
        // with Bac at 0 and Bit still at 1.
        g_lTotalBit = g_lTotalBac = 1;
        announced.clear();
        game->setBalance(c.type, c.balance);
        EXPECT_EQ(g_lTotalBit, c.bit) << c.type << " " << c.balance;
        EXPECT_EQ(g_lTotalBac, c.bac) << c.type << " " << c.balance;
        EXPECT_EQ(announced, std::string(c.event).empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{c.event});
    }
}

TEST_F(Routing, NothingIsSentOrCountedUnlessTheConnectionIsOpen) {
    auto game = RecordingGame::create();
    scene->addChild(game);
    // Any refused send must leave this index where it was. The first call is refused with no
    // connection at all, the two requests with a connection that exists but was never opened.
    g_nMiniGameIndexWs = 4;
    EXPECT_FALSE(game->miniGamesSocketSend("{}"));
    g_miniGameWebSocket = std::make_shared<CWebSocketConnection>();  // never connected
    EXPECT_FALSE(game->getTopAccounts(1, RefMiniGames::kTaiXiu, 10));
    EXPECT_FALSE(game->getAccountHistory(1, RefMiniGames::kTaiXiu, 15));
    EXPECT_EQ(g_nMiniGameIndexWs, 4);
}

TEST_F(Routing, APanelIsDraggedWithAThirdOfItKeptOnScreen) {
    auto launcher = openLauncher();
    auto dice = openDice(*launcher);
    ASSERT_NE(dice, nullptr);
    auto& panel = widget(*dice, "panelTaxiu");
    const engine::Vec2 home = panel.getPosition();
    const engine::Size size = panel.getContentSize();
    // A point of the panel that no button covers: the middle of its left edge.
    const engine::Vec2 grip = home + engine::Vec2(4, size.height / 2 - 60);
    struct Case {
        engine::Vec2 by;
        engine::Vec2 to;
    };
    // The limits are on the panel's position, its lower left corner, on a screen of 1280 by 720.
    // With a width of 900, for example, x could run from -600 to 980, which leaves 300 of the
    // panel visible at either side. The first case stays inside the limits and moves by exactly
    // the drag.
    const Case cases[] = {
        {{-100, 50}, home + engine::Vec2(-100, 50)},  {{-3000, 0}, {-2 * size.width / 3, home.y}},
        {{3000, 0}, {1280 - size.width / 3, home.y}}, {{0, -3000}, {home.x, -2 * size.height / 3}},
        {{0, 3000}, {home.x, 720 - size.height / 3}},
    };
    for (const Case& c : cases) {
        // The grip is worked out from the home position, so without this reset the next touch
        // would miss a panel that the last case had pushed to an edge.
        panel.setPosition(home);
        minigametest::drag(grip, c.by);
        EXPECT_EQ(panel.getPosition(), c.to) << c.by.x << "," << c.by.y;
    }
    // A touch beside the panel is not its own: the panel stays.
    panel.setPosition(home);
    minigametest::drag(home - engine::Vec2(20, 20), {-100, 0});
    EXPECT_EQ(panel.getPosition(), home);
}

}  // namespace
