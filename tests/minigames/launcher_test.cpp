// The launcher headless: tap or drag of its button, the list opening and closing, the games offered
// and opened by the configuration, a game picked twice, and 100 games opened and closed leaving
// nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "minigames/HiLo.h"
#include "minigames/VideoPokerMini.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using engine::Vec2;
using minigametest::MiniGameScreenTest;

using Launcher = MiniGameScreenTest;

// The limit of ten applies to each axis on its own. {9, 9} lies about 12.7 from the start and
// still opens the list, and 9.5 on one axis is still a tap, while exactly 10 on either axis, in
// either direction, is a drag.
TEST_F(Launcher, ATouchEndingNineAwayIsATapAndTenAwayIsADrag) {
    struct Case {
        Vec2 end;  // from where the touch began
        bool opens;
    };
    const Case cases[] = {
        {{0, 0}, true},   {{9, 9}, true},    {{-9, -9}, true},  {{10, 0}, false},
        {{0, 10}, false}, {{-10, 0}, false}, {{0, -10}, false}, {{9.5f, 0}, true},
    };
    for (const Case& c : cases) {
        auto launcher = openLauncher();
        auto& button = widget(*launcher, "btnMiniGames");
        // The touch has to begin on the button where a fresh launcher puts it, so moving the
        // button's starting place means moving this point too.
        const Vec2 start(1150, 550);
        auto& touches = engine::TouchDispatcher::instance();
        touches.touchBegan(start);
        touches.touchMoved(start + c.end);
        touches.touchEnded(start + c.end);
        EXPECT_EQ(launcher->isListOpen(), c.opens) << c.end.x << "," << c.end.y;
        // Checked with no time passed: the button hides as soon as the tap ends, not when the
        // opening animation does.
        EXPECT_EQ(button.isVisible(), !c.opens);
        // Holds for taps as well as drags: the {9, 9} case opens the list and still leaves the
        // button at (1159, 559).
        EXPECT_EQ(button.getPosition(), start + c.end) << "the button follows the touch";
        // The next case gets a launcher of its own, so this one must leave the scene first or it
        // could take the next touch.
        launcher->removeFromParent();
        testsupport::advance(1.0 / 60.0);
    }
}

TEST_F(Launcher, TheButtonIsDraggedOnlyInsideTheScreen) {
    auto launcher = openLauncher();
    auto& button = widget(*launcher, "btnMiniGames");
    auto& touches = engine::TouchDispatcher::instance();
    touches.touchBegan({1150, 550});
    touches.touchMoved({600, 300});
    EXPECT_EQ(button.getPosition(), Vec2(600, 300));
    // The edges count as outside: 0 and 1280 across, 0 and 720 upwards. A refused move is dropped
    // whole rather than clamped, so the button stays at the last accepted point, (600, 300).
    for (const Vec2 outside : {Vec2(0, 300), Vec2(1280, 300), Vec2(600, 0), Vec2(600, 720), Vec2(-5, 900)}) {
        touches.touchMoved(outside);
        EXPECT_EQ(button.getPosition(), Vec2(600, 300)) << outside.x << "," << outside.y;
    }
    touches.touchEnded({600, 300});
    EXPECT_FALSE(launcher->isListOpen()) << "a drag is not a tap";
}

// Scale runs from 0.1 to 1 and rotation through a full turn, both evenly over half a second.
// Halfway the scale is 0.1 + 0.9 / 2 = 0.55 and the angle 180, whichever way the list is going.
TEST_F(Launcher, TheListOpensAndClosesScalingAndTurningTogetherInHalfASecond) {
    auto launcher = openLauncher();
    auto& list = widget(*launcher, "panelListGame");
    auto& root = widget(*launcher, "panelMiniGames");
    auto& button = widget(*launcher, "btnMiniGames");
    EXPECT_FALSE(list.isVisible());
    EXPECT_FLOAT_EQ(list.getScaleX(), 0.1f);
    // The root panel takes touches only while the list is open; closed, it leaves them to whatever
    // lies beneath.
    EXPECT_FALSE(root.isTouchEnabled());

    tap(button);
    EXPECT_TRUE(root.isTouchEnabled());
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(button.isVisible());
    testsupport::advance(0.25);
    EXPECT_NEAR(list.getScaleX(), 0.55, 1e-3);
    EXPECT_NEAR(list.getRotation(), 180, 1e-2);
    testsupport::advance(0.25);
    EXPECT_FLOAT_EQ(list.getScaleX(), 1);
    EXPECT_NEAR(list.getRotation(), 360, 1e-3);

    // Closing is not the mirror of opening. Touches are switched off at once, but the list stays
    // visible and the button hidden until the animation has run out.
    tap(widget(*launcher, "btnHome"));
    EXPECT_FALSE(root.isTouchEnabled());
    testsupport::advance(0.25);
    EXPECT_NEAR(list.getScaleX(), 0.55, 1e-3);
    EXPECT_NEAR(list.getRotation(), 180, 1e-2);
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(button.isVisible());
    testsupport::advance(0.25);
    EXPECT_FLOAT_EQ(list.getScaleX(), 0.1f);
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(button.isVisible());
    EXPECT_FALSE(launcher->isListOpen());
}

// One blink is a full second: opaque, gone at the half, opaque again.
TEST_F(Launcher, TheButtonBlinksEverySecond) {
    auto launcher = openLauncher();
    auto& button = widget(*launcher, "btnMiniGames");
    EXPECT_EQ(button.getOpacity(), 255);
    testsupport::advance(0.5);
    EXPECT_EQ(button.getOpacity(), 0);
    testsupport::advance(0.5);
    EXPECT_EQ(button.getOpacity(), 255);
}

TEST_F(Launcher, TheConfigurationSaysWhichGamesAreOfferedAndWhichOpenAtOnce) {
    struct Case {
        const char* dice;
        const char* poker;
        const char* hilo;
        // Same order as the names read back in the loop below; a new button has to be added in
        // both places.
        std::vector<bool> shown;  // btnDice, btnMiniPoker, btnHiLo, btnMiniGames
        bool diceOpen;
        bool pokerOpen;
        bool hiloOpen;
    };
    // One offered game is enough to keep the launcher's button, and with all three under
    // maintenance it goes too. A missing "maintain" counts as offered. In the last case "yes" and
    // 1 are not JSON booleans, so they neither withdraw the dice game nor open it.
    const Case cases[] = {
        {R"("maintain":false)",
         R"("maintain":false)",
         R"("maintain":false)",
         {true, true, true, true},
         false,
         false,
         false},
        {R"("maintain":true)",
         R"("maintain":false)",
         R"("maintain":true)",
         {false, true, false, true},
         false,
         false,
         false},
        {R"("maintain":true)",
         R"("maintain":true)",
         R"("maintain":true)",
         {false, false, false, false},
         false,
         false,
         false},
        {R"("maintain":false,"show":true)",
         R"("show":true)",
         R"("show":true)",
         {true, true, true, true},
         true,
         true,
         true},
        {R"("maintain":"yes","show":1)",
         "",
         R"("maintain":true)",
         {true, true, false, true},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        configure(c.dice, c.poker, c.hilo);
        auto launcher = openLauncher();
        std::vector<bool> shown;
        for (const char* name : {"btnDice", "btnMiniPoker", "btnHiLo", "btnMiniGames"})
            shown.push_back(widget(*launcher, name).isVisible());
        EXPECT_EQ(shown, c.shown) << c.dice << " " << c.poker << " " << c.hilo;
        EXPECT_EQ(launcher->getChildByName("TAI_XIU") != nullptr, c.diceOpen) << c.dice;
        EXPECT_EQ(launcher->getChildByName("VIDEO_POKER_MINI") != nullptr, c.pokerOpen) << c.poker;
        EXPECT_EQ(launcher->getChildByName("HI_LO") != nullptr, c.hiloOpen) << c.hilo;
        launcher->removeFromParent();
        // Replies still under way are waited out before the next case loads another configuration.
        waitForReplies();
    }
}

TEST_F(Launcher, PickingAGameOpensItAboveTheLauncherAndPickingItAgainReplacesIt) {
    auto launcher = openLauncher();
    tap(widget(*launcher, "btnMiniGames"));
    // The list has to finish opening before a game is picked from it.
    testsupport::advance(MiniGames::kListSeconds);
    tap(widget(*launcher, "btnDice"));
    waitForReplies();
    // Held to the end of the test on purpose. If the first game were freed, its replacement could
    // get the same address and the comparison of the two pointers would prove nothing.
    auto first = launcher->getChildByName("TAI_XIU");
    ASSERT_NE(std::dynamic_pointer_cast<TaiXiu>(first), nullptr);
    EXPECT_EQ(first->getLocalZOrder(), 1);
    testsupport::advance(MiniGames::kListSeconds);
    EXPECT_FALSE(launcher->isListOpen()) << "the list closes after a pick";

    // Picked again through the list, which opens over the game's panel.
    tap(widget(*launcher, "btnMiniGames"));
    testsupport::advance(MiniGames::kListSeconds);
    tap(widget(*launcher, "btnDice"));
    waitForReplies();
    // Counted by hand, because a lookup by name returns one child and would not reveal a second
    // game under the same name.
    int dice = 0;
    for (const auto& child : launcher->getChildren())
        dice += child->getName() == "TAI_XIU";
    EXPECT_EQ(dice, 1);
    EXPECT_NE(launcher->getChildByName("TAI_XIU"), first);

    // Opens a game straight from its button's name, without the list being open.
    launcher->setShowGame("btnMiniPoker");
    const auto poker = launcher->getChildByName("VIDEO_POKER_MINI");
    ASSERT_NE(std::dynamic_pointer_cast<VideoPokerMini>(poker), nullptr);
    EXPECT_EQ(poker->getLocalZOrder(), 2);
    // Hi-Lo at its own z-order and name, beside the other two.
    launcher->setShowGame("btnHiLo");
    waitForReplies();
    const auto hilo = launcher->getChildByName("HI_LO");
    ASSERT_NE(std::dynamic_pointer_cast<HiLo>(hilo), nullptr);
    EXPECT_EQ(hilo->getLocalZOrder(), 3);
    const size_t children = launcher->getChildren().size();
    launcher->setShowGame("btnNothing");
    EXPECT_EQ(launcher->getChildren().size(), children) << "a name that is no game opens nothing";
}

TEST_F(Launcher, AHundredGamesOpenedAndClosedLeaveNothingBehind) {
    auto launcher = openLauncher();
    // Weak pointers, since a shared one would itself keep the closed games alive.
    std::vector<std::weak_ptr<engine::Node>> closed;
    for (int i = 0; i < 100; ++i) {
        launcher->setShowGame("btnDice");
        auto game = std::dynamic_pointer_cast<TaiXiu>(launcher->getChildByName("TAI_XIU"));
        ASSERT_NE(game, nullptr);
        // Running: its message fading, a countdown ticking, a roll in the bowl, the win turning.
        minigametest::deliver(minigametest::invocation(
            "currentSession", R"({"GameSessionID":5,"GameStatus":2,"RemainBetting":0,"RemainWaiting":12})"));
        minigametest::deliver(minigametest::invocation(
            "currentResult", R"({"Dice1":1,"Dice2":2,"Dice3":3,"LocationIDWin":1})"));
        minigametest::deliver(minigametest::invocation(
            "resultOfAccount",
            R"([{"AccountID":7,"GameSessionID":5,"Balance":10,"BetType":1,"PrizeValue":20}])"));
        // Half a second leaves the effects started above unfinished, so the game is closed in the
        // middle of them.
        testsupport::advance(0.5);
        tap(widget(*game, "btnClose"));
        EXPECT_EQ(launcher->getChildByName("TAI_XIU"), nullptr);
        closed.push_back(game);
        // Drops the test's own reference before the frame runs, so that only something left behind
        // could still hold the game.
        game.reset();
        testsupport::advance(1.0 / 60.0);
    }
    waitForReplies();
    for (const auto& game : closed)
        EXPECT_TRUE(game.expired());
    // The launcher is still on the scene here, so the count of zero covers it as well as the
    // hundred games.
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kOnMiniGameSocket), 0u);
    // A touch where the last panel lay reaches no listener of it.
    EXPECT_FALSE(engine::TouchDispatcher::instance().touchBegan({640, 360}));
}

}  // namespace
