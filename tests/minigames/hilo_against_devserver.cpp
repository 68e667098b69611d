// Hi-Lo end to end: the lobby logged in as demo1 against an in-process dev server, the game opened
// from its launcher on the real mini-game connection, the decks forced by the server's development
// endpoint, the rolls, countdowns and win displays in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DottedNumber.h"
#include "minigames/HiLo.h"
#include "minigames/Popup.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using minigametest::textOf;

class HiLoAgainstDevServer : public minigametest::MiniGamesAgainstDevServer {
protected:
    std::string text(const HiLo& game, const std::string& name) const { return textOf(game, name); }
};

TEST_F(HiLoAgainstDevServer, ThreeGuessesThenThePrizeBesideTheDiceGameAndTheLobbyShowsTheBalance) {
    auto home = loggedInHome();
    auto dice = openDice(*home);
    ASSERT_NE(dice, nullptr);
    auto game = openHiLo(*home);
    ASSERT_NE(game, nullptr);
    EXPECT_NE(text(*game, "lblJackPot"), "") << "room 1's pool";
    const int64_t bit = g_lTotalBit;
    // A two, then a seven (higher), a four (lower), a jack (higher).
    forceHiLoCards("0,5,2,9");
    move(*game, "panelPlay");
    EXPECT_EQ(game->getCardId(), 0);
    EXPECT_EQ(game->getStep(), 1);
    EXPECT_EQ(g_lTotalBit, bit - 1000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit - 1000));
    EXPECT_EQ(text(*game, "lblBetRateDown"), "0") << "nothing is lower than a two";
    EXPECT_FALSE(widget(*game, "btnDown").isTouchEnabled());
    EXPECT_EQ(text(*game, "lblTimer"), "02:00");
    // Closing the dice game leaves Hi-Lo on the connection (its close button lies under Hi-Lo's).
    dice->touchClose();
    EXPECT_EQ(launcherOf(*home).getChildByName("TAI_XIU"), nullptr);
    ASSERT_TRUE(waitForAnswers());
    for (const char* button : {"btnUp", "btnDown", "btnUp"}) {
        const int prize = game->getBetValue();
        move(*game, button);
        EXPECT_GT(game->getBetValue(), prize) << button;
    }
    EXPECT_EQ(game->getStep(), 4);
    EXPECT_EQ(game->getCardId(), 9);
    const int prize = game->getBetValue();
    EXPECT_EQ(text(*game, "lblCurrentValue"), formatDotted(prize));
    EXPECT_TRUE(widget(*game, "btnLuotMoi").isTouchEnabled());
    tap(widget(*game, "btnLuotMoi"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_TRUE(widget(*game, "panelWin").isVisible());
    EXPECT_EQ(text(*game, "lblMoneyWin"), "+" + formatDotted(prize) + " BIT");
    EXPECT_EQ(g_lTotalBit, bit - 1000 + prize);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit - 1000 + prize));
    EXPECT_EQ(game->getStep(), 0);
    EXPECT_TRUE(widget(*game, "panelPlay").isTouchEnabled());
}

TEST_F(HiLoAgainstDevServer, ALostGuessEndsTheTurnAndTheGameIsIdleFourSecondsLater) {
    auto home = loggedInHome();
    auto game = openHiLo(*home);
    ASSERT_NE(game, nullptr);
    const int64_t bit = g_lTotalBit;
    // An eight, then a three on "higher".
    forceHiLoCards("6,1");
    move(*game, "panelPlay");
    move(*game, "btnUp");
    EXPECT_EQ(text(*game, "lblMessage"), "Bạn đã thua.");
    EXPECT_EQ(g_lTotalBit, bit - 1000);
    testsupport::advance(HiLo::kLostResetSeconds);
    EXPECT_EQ(game->getStep(), 0);
    EXPECT_EQ(text(*game, "lblCurrentValue"), "1.000");
    // A new turn at once: the server is idle too.
    move(*game, "panelPlay");
    EXPECT_EQ(game->getStep(), 1);
}

TEST_F(HiLoAgainstDevServer, TheThirdAceWinsTheJackpotAndTheTurnEndsAfterItsDisplay) {
    auto home = loggedInHome();
    auto game = openHiLo(*home);
    ASSERT_NE(game, nullptr);
    const int64_t bit = g_lTotalBit;
    // Ace, two (lower), ace (higher), three (lower), ace (higher): the third ace.
    forceHiLoCards("12,0,25,1,38");
    move(*game, "panelPlay");
    for (const char* button : {"btnDown", "btnUp", "btnDown", "btnUp"})
        move(*game, button);
    EXPECT_EQ(game->getAcesShown(), 3);
    EXPECT_TRUE(widget(*game, "lblJackPotWin").isVisible());
    EXPECT_TRUE(widget(*game, "panelWin").isVisible());
    const int64_t paid = g_lTotalBit - (bit - 1000);
    EXPECT_GE(paid, 50000) << "the pool at least";
    EXPECT_EQ(text(*game, "lblMoneyWin"), "+" + formatDotted(paid) + " BIT");
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(g_lTotalBit));
    EXPECT_FALSE(widget(*game, "panelPlay").isTouchEnabled());
    testsupport::advance(HiLo::kWinSeconds);
    ASSERT_TRUE(waitForAnswers()) << "the take that closes the turn";
    EXPECT_EQ(game->getStep(), 0);
    EXPECT_EQ(game->getAcesShown(), 0);
    EXPECT_FALSE(widget(*game, "panelWin").isVisible()) << "no second win";
    EXPECT_TRUE(widget(*game, "panelPlay").isTouchEnabled());
    EXPECT_EQ(g_lTotalBit, bit - 1000 + paid) << "paid once";
}

TEST_F(HiLoAgainstDevServer, ATurnSurvivesTheConnectionAndTheGameClosingWithItsCardsAcesAndTime) {
    auto home = loggedInHome();
    auto game = openHiLo(*home);
    ASSERT_NE(game, nullptr);
    // Ace, then a five (lower).
    forceHiLoCards("25,3");
    move(*game, "panelPlay");
    move(*game, "btnDown");
    ASSERT_EQ(game->getStep(), 2);
    const int prize = game->getBetValue();
    testsupport::advance(10);
    const auto first = g_miniGameWebSocket;
    first->close();
    ASSERT_TRUE(stepUntil([&] { return text(*game, "lblMessage") == "Mất kết nối, đang kết nối lại..."; }));
    EXPECT_FALSE(widget(*game, "btnUp").isTouchEnabled());

    for (int reopen = 0; reopen < 2; ++reopen) {
        auto again = openHiLo(*home);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, game);
        EXPECT_EQ(again->getStep(), 2) << reopen;
        EXPECT_EQ(again->getCardId(), 3) << reopen;
        EXPECT_EQ(again->getAcesShown(), 1) << reopen;
        EXPECT_EQ(again->getBetValue(), prize) << reopen;
        EXPECT_EQ(text(*again, "lblCurrentValue"), formatDotted(prize)) << reopen;
        EXPECT_GT(again->getCountdown(), 100) << reopen;
        EXPECT_LE(again->getCountdown(), HiLo::kStepSeconds) << reopen;
        EXPECT_TRUE(widget(*again, "btnLuotMoi").isTouchEnabled()) << reopen;
        game = again;
        // Closed with its close button, then opened again on the same connection.
        if (reopen == 0) {
            tap(widget(*game, "btnClose"));
            ASSERT_TRUE(waitForAnswers());
        }
    }
    // It plays on: the prize taken.
    const int64_t bit = g_lTotalBit;
    tap(widget(*game, "btnLuotMoi"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(g_lTotalBit, bit + prize);
    EXPECT_EQ(game->getStep(), 0);
}

TEST_F(HiLoAgainstDevServer, TheHistoryIsOneFetchAndTheTopListTwoEachEndingInItsPopup) {
    auto home = loggedInHome();
    auto game = openHiLo(*home);
    ASSERT_NE(game, nullptr);
    struct Case {
        const char* button;
        int requests;
        const char* title;
    };
    for (const Case& c : {Case{"btnHistory", 1, "LỊCH SỬ CHƠI"}, Case{"btnRank", 2, "TOP THẮNG LỚN"}}) {
        const auto popup = fetchListPopup(*game, c.button, c.requests, c.title);
        ASSERT_NE(popup, nullptr);
        popup->removeFromParent();
        ASSERT_TRUE(waitForAnswers());
    }
}

TEST_F(HiLoAgainstDevServer, BesideTheDiceGameOnTheOneConnectionClosingHiLoLeavesTheDiceGamePlaying) {
    auto home = loggedInHome();
    auto dice = openDice(*home);
    ASSERT_NE(dice, nullptr);
    const auto connection = g_miniGameWebSocket;
    auto game = openHiLo(*home);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(g_miniGameWebSocket, connection) << "one connection for both";
    const int64_t bit = g_lTotalBit;
    move(*game, "panelPlay");
    EXPECT_EQ(game->getStep(), 1);
    EXPECT_EQ(dice->getGameStatus(), 1) << "the dice game heard nothing of it";
    game->touchClose();
    EXPECT_EQ(launcherOf(*home).getChildByName("HI_LO"), nullptr);
    ASSERT_TRUE(waitForAnswers());
    tap(widget(*dice, "btnBetValue_2"));
    tap(widget(*dice, "btnSelectTai"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(textOf(*dice, "lblMessage"), "Đặt thành công");
    EXPECT_EQ(g_lTotalBit, bit - 1000 - 1000) << "Hi-Lo's stake, then the dice bet";
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit - 2000));
}

TEST_F(HiLoAgainstDevServer, WhenAStepRunsOutTheClientOrTheServerMovesAndTheGameFollows) {
    auto home = loggedInHome();
    auto game = openHiLo(*home);
    ASSERT_NE(game, nullptr);
    int64_t bit = g_lTotalBit;

    // The client's countdown ends at step 2: it takes the prize itself.
    forceHiLoCards("0,5");
    move(*game, "panelPlay");
    move(*game, "btnUp");
    ASSERT_EQ(game->getStep(), 2);
    const int prize = game->getBetValue();
    testsupport::advance(HiLo::kStepSeconds);
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(text(*game, "lblMoneyWin"), "+" + formatDotted(prize) + " BIT");
    EXPECT_EQ(g_lTotalBit, bit - 1000 + prize);
    EXPECT_EQ(game->getStep(), 0);

    // The server's limit at step 1: it guesses the only side offered (higher from a two).
    bit = g_lTotalBit;
    forceHiLoCards("0,5");
    move(*game, "panelPlay");
    devGet("/dev/cardslot/expire?account=demo1");
    ASSERT_TRUE(stepUntil([&] { return game->getStep() == 2; }));
    testsupport::advance(HiLo::kRollSeconds);
    EXPECT_EQ(game->getCardId(), 5);
    EXPECT_TRUE(widget(*game, "btnLuotMoi").isTouchEnabled());
    const int riding = game->getBetValue();
    EXPECT_EQ(g_lTotalBit, bit - 1000);

    // At step 2 it takes the prize: the game goes idle, and the balance the portal holds after the
    // payment reaches the lobby (the server's message carries none).
    devGet("/dev/cardslot/expire?account=demo1");
    ASSERT_TRUE(stepUntil([&] { return game->getStep() == 0; }));
    EXPECT_TRUE(widget(*game, "panelPlay").isTouchEnabled());
    EXPECT_EQ(text(*game, "lblCurrentValue"), "1.000");
    ASSERT_TRUE(stepUntil([&] { return g_lTotalBit == bit - 1000 + riding; }));
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(g_lTotalBit));
}

}  // namespace
