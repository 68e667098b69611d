// The dice game end to end: the lobby logged in against an in-process dev server, the game opened
// from its launcher on the real mini-game connection, rounds moved by the server's development
// endpoints (its own clock is held still), the client's countdown in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DottedNumber.h"
#include "engine/network/HttpClient.h"
#include "engine/network/NetworkActivity.h"
#include "engine/ui/Image.h"
#include "minigames/Popup.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using minigametest::textOf;

// The network work under way that is no HTTP exchange: the mini games' invocations awaiting their
// answers (the lobby has no hub open).
size_t miniGameWork() {
    return engine::NetworkActivity::inFlight() - engine::HttpClient::instance().inFlightCount();
}

class TaiXiuAgainstDevServer : public minigametest::MiniGamesAgainstDevServer {
protected:
    std::string text(const TaiXiu& game, const std::string& name) const { return textOf(game, name); }
};

TEST_F(TaiXiuAgainstDevServer, AWholeRoundWithABetInEachCurrencyPaysTheForcedDiceAndTheLobbyShowsIt) {
    auto home = loggedInHome();
    MiniGames& launcher = launcherOf(*home);
    EXPECT_EQ(launcher.getLocalZOrder(), MiniGames::kZOrder);
    EXPECT_EQ(widget(launcher, "btnMiniGames").getPosition(), engine::Vec2(1150, 550));
    const int64_t bit = g_lTotalBit;
    ASSERT_GT(bit, 10000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit));
    auto game = openDice(*home);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getGameStatus(), 1) << "a fresh server is taking bets";
    EXPECT_EQ(text(*game, "lblTurnID"), "@" + std::to_string(game->getSessionId()));
    EXPECT_TRUE(widget(*game, "btnRank").isTouchEnabled());

    // Tai in Bit with the 1K chip.
    tap(widget(*game, "btnBetValue_2"));
    // Its answer is network work under way until it comes, for virtual time to wait for.
    ASSERT_EQ(miniGameWork(), 0u);
    tap(widget(*game, "btnSelectTai"));
    EXPECT_EQ(miniGameWork(), 1u);
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(miniGameWork(), 0u);
    EXPECT_EQ(text(*game, "lblMessage"), "Đặt thành công");
    EXPECT_EQ(text(*game, "lblBetValueTai"), "1.000");
    EXPECT_EQ(game->getChipsOnTable(), 1u);
    EXPECT_EQ(g_lTotalBit, bit - 1000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit - 1000)) << "the lobby follows Bit";

    // Xiu in Bac with chip 0, 1 000: the rooms of Bac come with the change.
    tap(widget(*game, "btnBac"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(text(*game, "lblMoneyUsersXiu"), "0");
    EXPECT_EQ(text(*game, "lblBetValueTai"), "0");
    EXPECT_EQ(g_lTotalBac, 1000000) << "the Bac balance comes with the change";
    tap(widget(*game, "btnSelectXiu"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(text(*game, "lblBetValueXiu"), "1.000");
    const int64_t bac = g_lTotalBac;
    EXPECT_EQ(bac, 1000000 - 1000);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit - 1000)) << "a Bac balance leaves it";
    // The room's totals come every second while betting is open.
    EXPECT_TRUE(stepUntil([&] { return text(*game, "lblMoneyUsersXiu") == "1.000"; }));
    EXPECT_EQ(game->getChipsOnTable(), 2u);

    // 6 5 4: fifteen, Tai. Betting closes, then the results phase rolls and settles.
    devGet("/dev/taixiu/dice?values=6,5,4");
    devGet("/dev/taixiu/next-phase");
    ASSERT_TRUE(stepUntil([&] { return game->getGameStatus() == 0; }));
    EXPECT_FALSE(widget(*game, "btnSelectTai").isTouchEnabled());
    devGet("/dev/taixiu/next-phase");
    ASSERT_TRUE(stepUntil([&] { return game->getGameStatus() == 2; }));
    EXPECT_NE(widget(*game, "imgChen").getChildByTag(TaiXiu::kTagRoll), nullptr) << "the roll plays";
    ASSERT_GT(game->getRemaining(), 11);

    // The client asks for its results once, at the tick that reads 00:10.
    while (game->getRemaining() > 11)
        frames(1.0);
    const int sent = g_nMiniGameIndexWs;
    frames(1.0);
    EXPECT_EQ(text(*game, "lblTimerWaiting"), "00:10");
    EXPECT_EQ(g_nMiniGameIndexWs, sent + 1);
    ASSERT_TRUE(waitForAnswers());
    frames(1.0);
    EXPECT_EQ(text(*game, "lblTimerWaiting"), "00:09");
    EXPECT_EQ(g_nMiniGameIndexWs, sent + 1);

    const char* faces[] = {"MiniGames/dices/6.png", "MiniGames/dices/5.png", "MiniGames/dices/4.png"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            dynamic_cast<engine::ui::Image&>(widget(*game, "imgDice" + std::to_string(i + 1))).getImageName(),
            faces[i]);
    EXPECT_EQ(text(*game, "lblScore"), "15");
    EXPECT_EQ(dynamic_cast<engine::ui::Image&>(widget(*game, "imgResult")).getImageName(),
              "MiniGames/tai.png");
    // 1 000 on Tai wins 1 980; 1 000 Bac on Xiu is lost.
    EXPECT_EQ(text(*game, "lblMoneyWin"), "+1.980 BIT");
    EXPECT_TRUE(widget(*game, "panelWin").isVisible());
    EXPECT_EQ(g_lTotalBit, bit - 1000 + 1980);
    EXPECT_EQ(labelText(*home, "lblTotalStar"), formatDotted(bit + 980));
    EXPECT_EQ(g_lTotalBac, bac);
    EXPECT_EQ(text(*game, "lblBetValueTai"), "0");
    EXPECT_EQ(text(*game, "lblBetValueXiu"), "0");
    EXPECT_EQ(game->getChipsOnTable(), 0u);
    frames(TaiXiu::kWinSeconds);
    EXPECT_FALSE(widget(*game, "panelWin").isVisible());
}

TEST_F(TaiXiuAgainstDevServer, EachListIsFetchedForBothCurrenciesBehindTheWaitingDialogThenShown) {
    auto home = loggedInHome();
    auto game = openDice(*home);
    ASSERT_NE(game, nullptr);
    struct Case {
        const char* button;
        const char* title;
    };
    for (const Case& c : {Case{"btnRank", "TOP THẮNG LỚN"}, Case{"btnHistory", "LỊCH SỬ CHƠI"}}) {
        const auto popup = fetchListPopup(*game, c.button, 2, c.title);
        ASSERT_NE(popup, nullptr);
        popup->removeFromParent();
    }
}

TEST_F(TaiXiuAgainstDevServer, AClosedConnectionKeepsTheGameAndTheNextGameOpensANewConnection) {
    auto home = loggedInHome();
    auto game = openDice(*home);
    ASSERT_NE(game, nullptr);
    const auto first = g_miniGameWebSocket;
    ASSERT_EQ(first->getState(), 1);
    first->close();
    ASSERT_TRUE(stepUntil([&] { return first->getState() == 0; })) << "closed, its socket dropped";
    frames(0);
    MiniGames& launcher = launcherOf(*home);
    EXPECT_EQ(launcher.getChildByName("TAI_XIU"), game) << "the dice game stays";
    EXPECT_EQ(g_miniGameWebSocket, first);

    // Opened again (the list lies under the open panel: the launcher is asked directly).
    launcher.setShowGame("btnDice");
    auto again = std::dynamic_pointer_cast<TaiXiu>(launcher.getChildByName("TAI_XIU"));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(stepUntil([&] { return again->getGameStatus() != -1; }));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_NE(again, game);
    EXPECT_NE(g_miniGameWebSocket, first);
    EXPECT_EQ(g_miniGameWebSocket->getState(), 1);
    EXPECT_EQ(again->getGameStatus(), 1);

    // Closing tells the server, and the game goes.
    const int sent = g_nMiniGameIndexWs;
    tap(widget(*again, "btnClose"));
    EXPECT_EQ(g_nMiniGameIndexWs, sent + 1);
    EXPECT_EQ(launcher.getChildByName("TAI_XIU"), nullptr);
    EXPECT_TRUE(waitForAnswers()) << "HideLuckyDice answered";
}

TEST_F(TaiXiuAgainstDevServer, AGameClosedBeforeItsAnswersCameLeavesNoWorkAwaited) {
    auto home = loggedInHome();
    auto game = openDice(*home);
    ASSERT_NE(game, nullptr);
    tap(widget(*game, "btnSelectTai"));
    EXPECT_EQ(miniGameWork(), 1u);
    tap(widget(*game, "btnClose"));
    EXPECT_EQ(launcherOf(*home).getChildByName("TAI_XIU"), nullptr);
    EXPECT_EQ(miniGameWork(), 0u);
    ASSERT_TRUE(waitForAnswers()) << "the bet's answer and the hide's, heard by no game";

    launcherOf(*home).setShowGame("btnDice");
    auto again = std::dynamic_pointer_cast<TaiXiu>(launcherOf(*home).getChildByName("TAI_XIU"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(miniGameWork(), 2u) << "the new game's two room requests";
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(miniGameWork(), 0u);
}

TEST_F(TaiXiuAgainstDevServer, LoggingOutRemovesTheLauncherAndClosesTheConnection) {
    auto home = loggedInHome();
    ASSERT_NE(openDice(*home), nullptr);
    ASSERT_NE(g_miniGameWebSocket, nullptr);
    tap(widget(*home, "btnLogout"));
    EXPECT_EQ(home->getChildByTag(MiniGames::kTag), nullptr);
    EXPECT_EQ(g_miniGameWebSocket, nullptr);
    frames(1.0 / 60.0);
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kOnMiniGameSocket), 1u)
        << "the fixture's own counter alone";
}

}  // namespace
