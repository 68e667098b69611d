// The three mini games open at once over the slot screen, end to end: the lobby logged in against an
// in-process dev server, the paid room's slot screen on its own game hub, the dice game, Hi-Lo and
// mini poker opened from the screen's launcher on the one mini-game connection. Each game acts on its
// own methods only, closing one leaves the others playing, and every balance reaches the slot's
// label for Bit. The panels open over each other as the launcher stacks them; a covered one is
// dragged aside as a player would, or pressed through its handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DottedNumber.h"
#include "lobby/HomeLayer.h"
#include "slot/RodEvedLayer.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using minigametest::textOf;

constexpr const char* kJacks = "9,22,0,14,30";    // J J 2 3 6: 2.5 times the stake
constexpr const char* kNothing = "0,14,28,42,7";  // 2 3 4 5 9

class ThreeGamesOverTheSlot : public minigametest::MiniGamesAgainstDevServer {
protected:
    void SetUp() override {
        MiniGamesAgainstDevServer::SetUp();
        HomeLayer::setSlotSceneFactory([] { return RodEvedLayer::createScene(); });
    }

    // The paid room of bet 100 entered from the lobby: the slot screen, once it joined its room (the
    // room's jackpot came with the join).
    std::shared_ptr<RodEvedLayer> enterPaidRoom(HomeLayer& home) {
        tap(widget(home, "btn2"));
        std::shared_ptr<RodEvedLayer> slot;
        const bool shown = stepUntil(
            [&] {
                auto running = engine::Director::instance().runningScene();
                if (!running || running->getChildren().empty()) return false;
                slot = std::dynamic_pointer_cast<RodEvedLayer>(running->getChildren().front());
                return slot != nullptr;
            },
            1.0 / 60.0);  // the lobby waits a second after the hub opened
        if (!shown) return nullptr;
        EXPECT_TRUE(stepUntil([&] { return slot->session().jackpot > 0; }));
        return slot;
    }

    void expectSlotShowsBit(const RodEvedLayer& slot) {
        EXPECT_EQ(labelText(slot, "lblTotalStar"), formatDotted(g_lTotalBit));
    }
};

TEST_F(ThreeGamesOverTheSlot, EachGameActsOnItsOwnClosingOneLeavesTheOthersAndTheSlotShowsEveryBalance) {
    auto home = loggedInHome();
    auto slot = enterPaidRoom(*home);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getChildByTag(MiniGames::kTag), nullptr) << "demo1 plays the full lobby";
    auto& launcher = launcherOf(*slot);

    // Opened one after the other (the list lies under the open panels: the launcher is asked
    // directly for the second and third). Hi-Lo lies over the poker, the poker over the dice game.
    auto dice = openDice(*slot);
    ASSERT_NE(dice, nullptr);
    const auto connection = g_miniGameWebSocket;
    ASSERT_NE(connection, nullptr);
    auto hilo = openHiLo(*slot);
    ASSERT_NE(hilo, nullptr);
    auto poker = openPoker(*slot, false);
    ASSERT_NE(poker, nullptr);
    EXPECT_EQ(g_miniGameWebSocket, connection) << "one connection for the three";
    EXPECT_NE(textOf(*hilo, "lblJackPot"), "");
    EXPECT_NE(textOf(*poker, "lblJackPot"), "");
    EXPECT_NE(g_webSocketGame, nullptr) << "the slot's own hub is another connection";

    // A dice bet (pressed through its handler: two panels lie over it) answers the dice game alone.
    int64_t bit = g_lTotalBit;
    dice->touchSelect(&widget(*dice, "btnSelectTai"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(textOf(*dice, "lblMessage"), "Đặt thành công");
    EXPECT_EQ(dice->getChipsOnTable(), 1u);
    const int64_t diceStake = bit - g_lTotalBit;
    EXPECT_GT(diceStake, 0);
    EXPECT_EQ(hilo->getStep(), 0);
    EXPECT_FALSE(poker->isSpinning());
    expectSlotShowsBit(*slot);

    // Hi-Lo's Play deals a card to Hi-Lo alone: a two, a seven next.
    bit = g_lTotalBit;
    forceHiLoCards("0,5");
    move(*hilo, "panelPlay");
    EXPECT_EQ(hilo->getStep(), 1);
    EXPECT_EQ(hilo->getCardId(), 0);
    EXPECT_EQ(g_lTotalBit, bit - 1000) << "room 1's stake";
    EXPECT_EQ(dice->getChipsOnTable(), 1u) << "no bet of the dice game's";
    EXPECT_EQ(textOf(*poker, "lblMsg"), "");
    expectSlotShowsBit(*slot);

    // Hi-Lo dragged aside as far as it goes, the poker's spin is tapped: its hand is the poker's.
    auto& hiloPanel = widget(*hilo, "panelGame");
    const engine::Vec2 hiloHome = hiloPanel.getPosition();
    const auto grip = [&] {
        return hiloPanel.getPosition() + engine::Vec2(4, hiloPanel.getContentSize().height / 2 - 60);
    };
    minigametest::drag(grip(), {3000, 0});
    ASSERT_GT(hiloPanel.getPosition().x, 1000);
    bit = g_lTotalBit;
    forcePokerHand(kJacks);
    spin(*poker);
    EXPECT_EQ(textOf(*poker, "lblCardsWin"), "ĐÔI J");
    EXPECT_EQ(g_lTotalBit, bit - 100 + 250);
    EXPECT_EQ(hilo->getStep(), 1) << "Hi-Lo's turn waits for its guess";
    EXPECT_FALSE(dice->isAwaitingBetReply());
    expectSlotShowsBit(*slot);

    // Back in place, Hi-Lo guesses higher.
    minigametest::drag(grip(), hiloHome - hiloPanel.getPosition());
    ASSERT_EQ(hiloPanel.getPosition(), hiloHome);
    const int riding = hilo->getBetValue();
    move(*hilo, "btnUp");
    EXPECT_EQ(hilo->getStep(), 2);
    EXPECT_EQ(hilo->getCardId(), 5);
    const int prize = hilo->getBetValue();
    EXPECT_GT(prize, riding);
    EXPECT_EQ(poker->getHandType(), 9) << "the poker heard nothing of it";

    // Hi-Lo closed mid-turn: the poker and the dice game play on over the same connection.
    tap(widget(*hilo, "btnClose"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(launcher.getChildByName("HI_LO"), nullptr);
    EXPECT_EQ(g_miniGameWebSocket, connection);
    bit = g_lTotalBit;
    forcePokerHand(kNothing);
    spin(*poker);
    EXPECT_EQ(poker->getHandType(), 11);
    EXPECT_EQ(g_lTotalBit, bit - 100);
    dice->touchSelect(&widget(*dice, "btnSelectTai"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(dice->getChipsOnTable(), 2u);
    EXPECT_EQ(g_lTotalBit, bit - 100 - diceStake);
    expectSlotShowsBit(*slot);

    // The poker closed too; Hi-Lo reopened finds its turn where it was left, and takes the prize.
    tap(widget(*poker, "btnClose"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(launcher.getChildByName("VIDEO_POKER_MINI"), nullptr);
    hilo = openHiLo(*slot);
    ASSERT_NE(hilo, nullptr);
    EXPECT_EQ(g_miniGameWebSocket, connection);
    EXPECT_EQ(hilo->getStep(), 2);
    EXPECT_EQ(hilo->getCardId(), 5);
    bit = g_lTotalBit;
    tap(widget(*hilo, "btnLuotMoi"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(g_lTotalBit, bit + prize) << "the prize taken";
    EXPECT_EQ(hilo->getStep(), 0);
    expectSlotShowsBit(*slot);
    EXPECT_EQ(dice->getChipsOnTable(), 2u);
    EXPECT_EQ(launcher.getChildByName("TAI_XIU"), dice);
}

}  // namespace
