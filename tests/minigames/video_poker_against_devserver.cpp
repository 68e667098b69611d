// The mini poker slot end to end: the lobby logged in against an in-process dev server, the game
// opened from its launcher on the real mini-game connection, hands forced by the server's
// development endpoint, the rolls and the auto-spin waits in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DottedNumber.h"
#include "engine/ui/CheckBox.h"
#include "minigames/Popup.h"
#include "minigames/VideoPokerMini.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using minigametest::textOf;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kRoyalFlush = "8,9,10,11,12";  // 10 J Q K A of spades
constexpr const char* kJacks = "9,22,0,14,30";       // J J 2 3 6
constexpr const char* kNothing = "0,14,28,42,7";     // 2 3 4 5 9

class VideoPokerAgainstDevServer : public minigametest::MiniGamesAgainstDevServer {};

TEST_F(VideoPokerAgainstDevServer, ForcedHandsArePaidAndNamedAndTheBalanceReachesTheLobby) {
    auto home = loggedInHome();
    auto game = openPoker(*home);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(textOf(*game, "lblJackPot"), "500.000") << "room 1's pool in Bit, at its seed";
    EXPECT_TRUE(widget(*game, "btnRank").isTouchEnabled());
    struct Case {
        const char* cards;
        int type;
        const char* name;
        int64_t prize;  // -1: the room's pool with this spin's share
    };
    const Case cases[] = {
        {kRoyalFlush, 1, "NỔ GIẢI THƯỞNG", -1},
        {kJacks, 9, "ĐÔI J", 250},
        {kNothing, 11, "", 0},
    };
    for (const Case& c : cases) {
        const int64_t bit = g_lTotalBit;
        const int64_t pool = game->getJackpot();
        forcePokerHand(c.cards);
        spin(*game);
        const int64_t prize = c.prize < 0 ? pool + 1 : c.prize;
        EXPECT_EQ(game->getHandType(), c.type) << c.cards;
        EXPECT_EQ(game->getPrize(), prize) << c.cards;
        EXPECT_EQ(g_lTotalBit, bit - 100 + prize) << c.cards;
        EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(g_lTotalBit)) << "the lobby follows";
        EXPECT_EQ(widget(*game, "panelWin").isVisible(), prize > 0) << c.cards;
        if (prize > 0) {
            EXPECT_EQ(textOf(*game, "lblCardsWin"), c.name);
            EXPECT_EQ(textOf(*game, "lblMoneyWin"), "+" + formatDotted(prize) + " BIT");
        }
        EXPECT_EQ(textOf(*game, "lblSpinID").rfind('@', 0), 0u);
        EXPECT_TRUE(widget(*game, "btnSpin").isTouchEnabled());
        // The pool takes a share of each stake, and is seeded again after paying a royal flush.
        EXPECT_EQ(game->getJackpot(), c.prize < 0 ? 500000 : pool + 1) << c.cards;
        EXPECT_EQ(textOf(*game, "lblJackPot"), formatDotted(game->getJackpot()));
        frames(VideoPokerMini::kWinSeconds);
    }
}

TEST_F(VideoPokerAgainstDevServer, EachListIsFetchedForBothCurrenciesBehindTheWaitingDialogThenShown) {
    auto home = loggedInHome();
    auto game = openPoker(*home);
    ASSERT_NE(game, nullptr);
    forcePokerHand(kJacks);
    spin(*game);
    struct Case {
        const char* button;
        const char* title;
        const char* header;
        const char* handLabel;
    };
    for (const Case& c :
         {Case{"btnRank", "TOP THẮNG LỚN", "panelRankPokerSlot", "lblCardGroup"},
          Case{"btnHistory", "LỊCH SỬ CHƠI", "panelHistoryPokerSlot", "lblResultVideoPokerMini"}}) {
        const auto popup = fetchListPopup(*game, c.button, 2, c.title);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(widget(*popup, c.header).isVisible()) << c.header;
        EXPECT_EQ(textOf(*popup, c.handLabel), "ĐÔI CAO") << "the one spin of a fresh server, in Bit";
        popup->removeFromParent();
    }
}

TEST_F(VideoPokerAgainstDevServer, AutoSpinPlaysOneSpinAtATimeUntilTheAccountRunsShort) {
    auto home = loggedInHome();
    auto game = openPoker(*home);
    ASSERT_NE(game, nullptr);
    // Bac room 3: 100 000 a spin out of 1 000 000.
    tap(widget(*game, "btnDa"));
    tap(widget(*game, "btnRoom3"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(game->getRoom(), 3);
    tap(widget(*game, "autoSpin"));
    ASSERT_TRUE(game->isAutoSpin());
    forcePokerHand(kNothing);
    tap(widget(*game, "btnSpin"));
    bool overlapped = false;
    auto oneAtATime = [&] {
        if (g_nMiniGameIndexWs - answers > 1) overlapped = true;
    };
    int dealt = 0;
    for (int spins = 0; spins < 12 && game->isAutoSpin(); ++spins) {
        ASSERT_TRUE(stepUntil(
            [&] {
                oneAtATime();
                return game->isSpinning();
            },
            kFrame));
        ASSERT_TRUE(stepUntil(
            [&] {
                oneAtATime();
                return !game->isSpinning() && answers >= g_nMiniGameIndexWs;
            },
            kFrame));
        if (!game->isAutoSpin()) break;
        // The hand, then the next losing one forced before the next spin leaves (2 s after the roll).
        ASSERT_TRUE(stepUntil([&] { return g_lTotalBac == 1000000 - 100000 * (dealt + 1); }, kFrame));
        ++dealt;
        forcePokerHand(kNothing);
    }
    EXPECT_FALSE(overlapped) << "never two spins at once";
    EXPECT_EQ(dealt, 10);
    EXPECT_EQ(g_lTotalBac, 0);
    EXPECT_EQ(textOf(*game, "lblMsg"), "Tài khoản không đủ.");
    EXPECT_FALSE(game->isAutoSpin());
    EXPECT_FALSE(dynamic_cast<engine::ui::CheckBox&>(widget(*game, "autoSpin")).isSelected());
    EXPECT_TRUE(widget(*game, "btnSpin").isTouchEnabled());
    EXPECT_TRUE(widget(*game, "btnSao").isTouchEnabled());
    const int sent = g_nMiniGameIndexWs;
    frames(VideoPokerMini::kAutoSpinAfterWin + 1);
    EXPECT_EQ(g_nMiniGameIndexWs, sent) << "the chain ended";
}

TEST_F(VideoPokerAgainstDevServer, WithTheDiceGameOpenEachGameActsOnItsOwnAndOutlivesTheOther) {
    auto home = loggedInHome();
    auto dice = openDice(*home);
    ASSERT_NE(dice, nullptr);
    const auto connection = g_miniGameWebSocket;
    auto game = openPoker(*home, false);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(g_miniGameWebSocket, connection) << "one connection for both";

    // A dice bet answers the dice game alone; a poker spin answers the poker alone. (The poker
    // panel lies over the dice panel: the dice game's buttons are pressed through their handlers.)
    dice->touchSelect(&widget(*dice, "btnSelectTai"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(textOf(*dice, "lblMessage"), "Đặt thành công");
    EXPECT_EQ(textOf(*game, "lblMsg"), "");
    EXPECT_EQ(dice->getChipsOnTable(), 1u);
    forcePokerHand(kJacks);
    spin(*game);
    EXPECT_EQ(textOf(*game, "lblCardsWin"), "ĐÔI J");
    EXPECT_EQ(dice->getChipsOnTable(), 1u) << "the spin's answer is no bet's";
    EXPECT_FALSE(dice->isAwaitingBetReply());

    // The dice game closed, the poker plays on; and the other way round.
    dice->touchClose();
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(launcherOf(*home).getChildByName("TAI_XIU"), nullptr);
    const int64_t bit = g_lTotalBit;
    forcePokerHand(kNothing);
    spin(*game);
    EXPECT_EQ(game->getHandType(), 11);
    EXPECT_EQ(g_lTotalBit, bit - 100);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit - 100));

    // (The list lies under the open panel: the launcher is asked directly.)
    launcherOf(*home).setShowGame("btnDice");
    dice = std::dynamic_pointer_cast<TaiXiu>(launcherOf(*home).getChildByName("TAI_XIU"));
    ASSERT_NE(dice, nullptr);
    ASSERT_TRUE(stepUntil([&] { return dice->getGameStatus() == 1; }));
    ASSERT_TRUE(waitForAnswers());
    tap(widget(*game, "btnClose"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(launcherOf(*home).getChildByName("VIDEO_POKER_MINI"), nullptr);
    tap(widget(*dice, "btnSelectTai"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(textOf(*dice, "lblMessage"), "Đặt thành công");
}

}  // namespace
