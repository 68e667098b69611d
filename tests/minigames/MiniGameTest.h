// The mini games headless. MiniGameScreenTest: a running scene, virtual time, and a configuration
// whose games point at the loopback portal (which refuses the negotiation, so a connection made
// never opens); messages of the connection are handed in as the connection delivers them.
// MiniGamesAgainstDevServer: the home screen against an in-process dev server, logged in as demo1,
// with its launcher, the dice rounds held still unless a test moves them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/Session.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/network/WebSocket.h"
#include "engine/ui/Text.h"
#include "minigames/HiLo.h"
#include "minigames/MiniGames.h"
#include "minigames/Popup.h"
#include "minigames/TaiXiu.h"
#include "minigames/VideoPokerMini.h"
#include "net/CWebSocketConnection.h"
#include "support/ScreenTest.h"
#include "tests/lobby/HomeAgainstDevServer.h"

namespace minigametest {

// One message of the connection carrying one invocation of `hub`.
inline std::string invocation(const std::string& method, const std::string& args,
                              const std::string& hub = "taiXiuHub") {
    return R"({"C":"d-1","M":[{"H":")" + hub + R"(","M":")" + method + R"(","A":[)" + args + "]}]}";
}

// As the connection delivers a complete message.
inline void deliver(const std::string& text) {
    engine::EventDispatcher::instance().dispatchCustomEvent(events::kOnMiniGameSocket, text);
}

// The text widget named `name` anywhere below `screen`; throws when there is none.
inline engine::ui::Text& textNamed(const engine::Node& screen, const std::string& name) {
    auto text = std::dynamic_pointer_cast<engine::ui::Text>(screen.findDescendantByName(name));
    if (!text) throw std::runtime_error("no text " + name);
    return *text;
}

inline std::string textOf(const engine::Node& screen, const std::string& name) {
    return textNamed(screen, name).getString();
}

inline engine::Color3B colourOf(const engine::Node& screen, const std::string& name) {
    return textNamed(screen, name).getTextColor();
}

// A touch that begins at `from`, moves by `by` in `steps` moves and ends there.
inline void drag(engine::Vec2 from, engine::Vec2 by, int steps = 4) {
    auto& touches = engine::TouchDispatcher::instance();
    touches.touchBegan(from);
    for (int i = 1; i <= steps; ++i)
        touches.touchMoved(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
    touches.touchEnded(from + by);
}

class MiniGameScreenTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        configure(R"("maintain":false,"show":false)");
        g_nMyAccountId = 7;
    }

    void TearDown() override {
        g_miniGameWebSocket.reset();
        engine::WebSocket::shutdown();
        ScreenTest::TearDown();
    }

    // The three games at the loopback portal, each entry with `flags` ("maintain", "show").
    void configure(const std::string& flags) { configure(flags, flags, flags); }
    void configure(const std::string& dice, const std::string& poker, const std::string& hilo) {
        const std::string url = server.url("/minigame");
        auto entry = [&](const char* key, const char* hub, const std::string& flags) {
            return std::string("\"") + key + R"(":{"url":")" + url + R"(","hub":")" + hub + "\"" +
                   (flags.empty() ? "" : "," + flags) + "}";
        };
        ASSERT_TRUE(config::load("{" + entry("taixiu", "taiXiuHub", dice) + "," +
                                 entry("pokerslot", "miniPokerHub", poker) + "," +
                                 entry("cardslot", "hiLoHub", hilo) + "}"));
    }

    // A launcher in the running scene, as the lobby adds it.
    std::shared_ptr<MiniGames> openLauncher() {
        auto launcher = MiniGames::create();
        launcher->setCatPosition(engine::Vec2(1150, 550));
        scene->addChild(launcher, MiniGames::kZOrder, MiniGames::kTag);
        return launcher;
    }

    // The dice game opened from the launcher, its negotiation answered (refused).
    std::shared_ptr<TaiXiu> openDice(MiniGames& launcher) {
        launcher.setShowGame("btnDice");
        waitForReplies();
        return std::dynamic_pointer_cast<TaiXiu>(launcher.getChildByName("TAI_XIU"));
    }
};

class MiniGamesAgainstDevServer : public HomeAgainstDevServer {
protected:
    void adjustOptions(devserver::DevOptions& options) override {
        using namespace std::chrono_literals;
        options.taiXiuPhases = {10min, 10min, 10min};
    }

    void TearDown() override {
        g_miniGameWebSocket.reset();
        HomeAgainstDevServer::TearDown();
    }

    // The lobby, logged in as demo1 (who has a display name), with its launcher.
    std::shared_ptr<HomeLayer> loggedInHome() {
        auto home = openHome();
        closeStartPage(*home);
        tap(widget(*home, "btnLogin"));
        typeLogin(*home, "demo1", "demo123");
        return home;
    }

    static MiniGames& launcherOf(const engine::Node& host) {
        auto launcher = std::dynamic_pointer_cast<MiniGames>(host.getChildByTag(MiniGames::kTag));
        if (!launcher) throw std::runtime_error("no launcher");
        return *launcher;
    }

    // The dice game opened from the host's launcher list, once its connection opened and the
    // first messages came.
    std::shared_ptr<TaiXiu> openDice(const engine::Node& host) {
        MiniGames& launcher = launcherOf(host);
        tap(widget(launcher, "btnMiniGames"));
        frames(MiniGames::kListSeconds);
        tap(widget(launcher, "btnDice"));
        auto game = std::dynamic_pointer_cast<TaiXiu>(launcher.getChildByName("TAI_XIU"));
        if (!game) return nullptr;
        EXPECT_TRUE(stepUntil([&] { return game->getGameStatus() != -1; }));
        EXPECT_TRUE(waitForAnswers());
        frames(MiniGames::kListSeconds);  // the list closed again
        return game;
    }

    // Hi-Lo opened from the host's launcher, once its connection opened and its first answers came.
    std::shared_ptr<HiLo> openHiLo(const engine::Node& host) {
        MiniGames& launcher = launcherOf(host);
        launcher.setShowGame("btnHiLo");
        auto game = std::dynamic_pointer_cast<HiLo>(launcher.getChildByName("HI_LO"));
        if (!game) return nullptr;
        EXPECT_TRUE(stepUntil([&] { return widget(*game, "panelPlay").isTouchEnabled(); }));
        EXPECT_TRUE(waitForAnswers());
        return game;
    }

    // demo1's next Hi-Lo deck starts with `cards`.
    void forceHiLoCards(const std::string& cards) {
        devGet("/dev/cardslot/cards?cards=" + cards + "&account=demo1");
    }

    // Taps `button` of Hi-Lo and waits for its answer and the roll (or the display) that follows.
    void move(HiLo& game, const char* button) {
        tap(widget(game, button));
        ASSERT_TRUE(waitForAnswers()) << button;
        testsupport::advance(HiLo::kRollSeconds);
    }

    // Mini poker opened from the host's launcher (directly when a panel covers the list), once its
    // room's jackpot came.
    std::shared_ptr<VideoPokerMini> openPoker(const engine::Node& host, bool fromTheList = true) {
        MiniGames& launcher = launcherOf(host);
        if (fromTheList) {
            tap(widget(launcher, "btnMiniGames"));
            frames(MiniGames::kListSeconds);
            tap(widget(launcher, "btnMiniPoker"));
        } else {
            launcher.setShowGame("btnMiniPoker");
        }
        auto game = std::dynamic_pointer_cast<VideoPokerMini>(launcher.getChildByName("VIDEO_POKER_MINI"));
        if (!game) return nullptr;
        EXPECT_TRUE(stepUntil([&] { return game->getJackpot() > 0; }));
        EXPECT_TRUE(waitForAnswers());
        frames(MiniGames::kListSeconds);
        return game;
    }

    // demo1's next poker hand.
    void forcePokerHand(const char* cards) {
        devGet(std::string("/dev/pokerslot/hand?account=demo1&cards=") + cards);
    }

    // A tap on the poker's spin button, its answer and hand, and the roll to its end.
    void spin(VideoPokerMini& game) {
        // The answer and the hand come in two messages: the spin is dealt when its own number shows
        // (the hand type may still be the last spin's when the answer alone has arrived).
        const std::string before = textOf(game, "lblSpinID");
        tap(widget(game, "btnSpin"));
        ASSERT_TRUE(game.isSpinning());
        ASSERT_TRUE(waitForAnswers());
        ASSERT_TRUE(stepUntil([&] { return textOf(game, "lblSpinID") != before && !game.isSpinning(); }));
        frames(VideoPokerMini::kRollSeconds + 4 * VideoPokerMini::kRollStepSeconds);
    }

    // Frames of no time until every invocation sent (g_nMiniGameIndexWs counts them) has had its
    // answer; what the hub pushed during a call comes before the call's answer.
    bool waitForAnswers() {
        return stepUntil([&] { return answers >= g_nMiniGameIndexWs; });
    }

    // A list button of the game tapped: the waiting dialog shows until the lists (`requests`, one a
    // currency fetched) are in, then the popup lies over the game with its title. Null on a failure.
    std::shared_ptr<Popup> fetchListPopup(RefMiniGames& game, const char* button, int requests,
                                          const std::string& title) {
        const int sent = g_nMiniGameIndexWs;
        tap(widget(game, button));
        EXPECT_NE(game.getChildByTag(kTagLoading), nullptr) << button;
        if (!stepUntil([&] { return game.getChildByTag(kTagLoading) == nullptr; })) {
            ADD_FAILURE() << button << ": the waiting dialog stays";
            return nullptr;
        }
        EXPECT_EQ(g_nMiniGameIndexWs - sent, requests) << button << ": one request a currency";
        std::shared_ptr<Popup> popup;
        for (const auto& child : game.getChildren())
            if (auto found = std::dynamic_pointer_cast<Popup>(child)) popup = found;
        EXPECT_NE(popup, nullptr) << button;
        if (!popup) return nullptr;
        EXPECT_EQ(popup->getLocalZOrder(), RefMiniGames::kZOrderPopup);
        EXPECT_EQ(textOf(*popup, "lblTitle"), title);
        return popup;
    }

    void SetUp() override {
        HomeAgainstDevServer::SetUp();
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kOnMiniGameSocket, [this](const engine::CustomEvent& event) {
                if (event.data().find("\"R\":") != std::string_view::npos ||
                    event.data().find("\"E\":") != std::string_view::npos)
                    ++answers;
            });
    }

    int answers = 0;  // answers of the hub to the client's invocations so far
};

}  // namespace minigametest
