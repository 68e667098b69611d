// The dice game headless, its messages handed in as the connection delivers them: chips and
// currencies, the phases and their countdown, bet answers, the roll, round results, totals, own bets
// and the history strip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using engine::Color3B;
using minigametest::colourOf;
using minigametest::deliver;
using minigametest::invocation;
using minigametest::textOf;

// Yellow marks Bit amounts, the sums of Tai results and the last five seconds of betting; Bac
// amounts are white. Green is the earlier part of the betting countdown, and red the countdown of
// the other phases.
constexpr Color3B kYellow{225, 221, 87};
constexpr Color3B kRed{200, 0, 0};
constexpr Color3B kGreen{0, 255, 0};

// Each test starts with the dice game just opened and plays the server itself by delivering
// messages. If the game does not open, the fatal assertion in SetUp keeps the test body from
// running with a null game.
class TaiXiuTest : public minigametest::MiniGameScreenTest {
protected:
    void SetUp() override {
        MiniGameScreenTest::SetUp();
        launcher = openLauncher();
        game = openDice(*launcher);
        ASSERT_NE(game, nullptr);
    }

    // The remaining time goes into the field that fits the phase, and the other is 0: status 2
    // with 12 sends RemainBetting 0 and RemainWaiting 12. The default id 500 matters to the round
    // results, which are matched against the current session.
    void session(int status, int remaining, long long id = 500) {
        deliver(invocation("currentSession",
                           "{\"GameSessionID\":" + std::to_string(id) +
                               ",\"GameStatus\":" + std::to_string(status) +
                               ",\"RemainBetting\":" + std::to_string(status == 1 ? remaining : 0) +
                               ",\"RemainWaiting\":" + std::to_string(status == 1 ? 0 : remaining) + "}"));
    }

    std::string text(const std::string& name) const { return textOf(*game, name); }
    engine::ui::Widget& part(const std::string& name) const { return widget(*game, name); }

    std::shared_ptr<MiniGames> launcher;
    // This pointer keeps the game alive after it has left the launcher, so a test can still
    // question a closed game.
    std::shared_ptr<TaiXiu> game;
};

TEST_F(TaiXiuTest, ItOpensInBitWithItsConnectionUnderWay) {
    EXPECT_EQ(game->getCurrency(), BIT);
    EXPECT_EQ(game->getChipValue(), 10);
    EXPECT_EQ(text("lblMessage"), "Đang vào game...");
    // No message has been delivered yet, so the game is still in its opening state: the lists
    // cannot be asked for and the opening text is shown.
    EXPECT_FALSE(part("btnRank").isTouchEnabled());
    EXPECT_FALSE(part("btnHistory").isTouchEnabled());
    EXPECT_FALSE(part("btnHelp").isVisible());
    EXPECT_FALSE(part("imgResult").isVisible());
    EXPECT_EQ(text("lblBetValueTai"), "0");
    ASSERT_NE(g_miniGameWebSocket, nullptr);
    EXPECT_EQ(requestsTo("/minigame/negotiate").size(), 1u);
    EXPECT_TRUE(game->isSubscribed());
}

TEST_F(TaiXiuTest, EachChipBetsItsValueInTheCurrencyChosen) {
    const std::vector<int64_t> bit = {10, 100, 1000, 5000, 10000, 50000, 100000, 500000};
    const std::vector<int64_t> bac = {1000, 5000, 10000, 50000, 100000, 500000, 1000000, 5000000};
    const std::vector<std::string> bitLabels = {"10", "100", "1K", "5K", "10K", "50K", "100K", "500K"};
    const std::vector<std::string> bacLabels = {"1K", "5K", "10K", "50K", "100K", "500K", "1M", "5M"};
    struct Case {
        const char* currencyButton;
        int currency;
        // The cases refer to the lists above instead of copying them, so those lists have to
        // outlive the loop.
        const std::vector<int64_t>& values;
        const std::vector<std::string>& labels;
        const char* face;
    };
    // Bac comes first because the game opens in Bit and the button of the current currency takes
    // no tap. In this order both taps are real changes.
    for (const Case& c :
         {Case{"btnBac", BAC, bac, bacLabels, "bac.png"}, Case{"btnBit", BIT, bit, bitLabels, "bit.png"}}) {
        tap(part(c.currencyButton));
        EXPECT_EQ(game->getCurrency(), c.currency);
        EXPECT_EQ(game->getChipValue(), c.values[0]) << "chip 0 again";
        EXPECT_FALSE(part(c.currencyButton).isTouchEnabled());
        for (int i = 0; i < TaiXiu::kChipCount; ++i) {
            auto& chip = part("btnBetValue_" + std::to_string(i));
            EXPECT_EQ(dynamic_cast<engine::ui::Button&>(chip).getNormalImage(), c.face);
            EXPECT_EQ(textOf(chip, "lblBetValue"), c.labels[i]);
            // Chip 0 is already chosen after a change of currency, and the chosen chip is not
            // touchable, so tapping starts at chip 1.
            if (i > 0) tap(chip);
            EXPECT_EQ(game->getChipValue(), c.values[i]) << c.currencyButton << " " << i;
            EXPECT_EQ(chip.getColor(), Color3B::white());
            EXPECT_FALSE(chip.isTouchEnabled());
            // A neighbour stands for the chips not chosen and has to be greyed. The remainder
            // wraps the last one round: for chip 7 the neighbour is chip 0.
            EXPECT_EQ(part("btnBetValue_" + std::to_string((i + 1) % 8)).getColor(), (Color3B{68, 68, 68}));
        }
    }
    // The loop ended in Bit, so Bac is now the currency that is greyed but can be tapped.
    EXPECT_EQ(part("btnBac").getColor(), (Color3B{104, 104, 104}));
    EXPECT_TRUE(part("btnBac").isTouchEnabled());
    EXPECT_TRUE(sounds->effects().empty()) << "the game plays no sounds";
}

TEST_F(TaiXiuTest, ChangingTheCurrencyClearsTheOwnBets) {
    // Account 7 is the player and location 2 is Tai, so the 3000 lands on the Tai label. The
    // second argument is the new balance, stored as Bit because that is the currency chosen.
    deliver(
        invocation("betOfAccount", R"([{"AccountID":7,"LocationID":2,"BetValue":3000,"BetType":1}],9000)"));
    EXPECT_EQ(text("lblBetValueTai"), "3.000");
    EXPECT_EQ(colourOf(*game, "lblBetValueTai"), kYellow);
    EXPECT_EQ(g_lTotalBit, 9000);
    // Chip 3 is chosen first to make the return to chip 0 visible: had the choice survived the
    // change, the chip would be worth 50,000 in Bac and not 1,000.
    tap(part("btnBetValue_3"));
    tap(part("btnBac"));
    EXPECT_EQ(text("lblBetValueTai"), "0");
    EXPECT_EQ(text("lblBetValueXiu"), "0");
    EXPECT_EQ(game->getChipValue(), 1000);
    // Of the three rows one counts: the first is another account's, and location 3 is neither
    // side. The rows carry no BetType and are still taken for the currency chosen.
    deliver(invocation(
        "betOfAccount",
        R"([{"AccountID":8,"LocationID":1,"BetValue":50},{"AccountID":7,"LocationID":1,"BetValue":)"
        R"(2000000},{"AccountID":7,"LocationID":3,"BetValue":1}],-1)"));
    EXPECT_EQ(text("lblBetValueXiu"), "2.000.000");
    EXPECT_EQ(colourOf(*game, "lblBetValueXiu"), Color3B::white());
    EXPECT_EQ(text("lblBetValueTai"), "0");
    EXPECT_EQ(g_lTotalBac, 0) << "a negative balance is not stored";
}

TEST_F(TaiXiuTest, TheCountdownReadsEachSecondAndItsColourFollowsThePhase) {
    struct Case {
        int status;
        int remaining;
        std::vector<std::string> texts;  // one a second, from the phase's start
        std::vector<Color3B> colours;
        bool sidesTouchable;
    };
    // The label reads 00:00 when a phase starts, and the first tick, a second later, already shows
    // one less than the time sent: 7 gives 00:00, 00:06, 00:05 and so on. Betting turns yellow at
    // 00:05. After zero the text stays at 00:00 and never goes negative.
    const Case cases[] = {
        {1,
         7,
         {"00:00", "00:06", "00:05", "00:04", "00:03", "00:02", "00:01", "00:00", "00:00"},
         {kGreen, kGreen, kYellow, kYellow, kYellow, kYellow, kYellow, kYellow, kYellow},
         true},
        {2, 12, {"00:00", "00:11", "00:10", "00:09", "00:08"}, {kRed, kRed, kRed, kRed, kRed}, false},
        {0, 3, {"00:00", "00:02", "00:01", "00:00", "00:00"}, {kRed, kRed, kRed, kRed, kRed}, false},
        {1, 0, {"00:00", "00:00"}, {kGreen, kGreen}, true},
    };
    for (const Case& c : cases) {
        // The cases run on in one game, so each new phase has to replace a countdown that may
        // still be going: the one of 12 seconds is left after 5, and the next case must start from
        // 00:00 all the same.
        session(c.status, c.remaining);
        EXPECT_TRUE(part("bgTimerWaiting").isVisible());
        EXPECT_EQ(part("btnSelectTai").isTouchEnabled(), c.sidesTouchable);
        EXPECT_EQ(part("btnSelectXiu").isTouchEnabled(), c.sidesTouchable);
        for (size_t second = 0; second < c.texts.size(); ++second) {
            EXPECT_EQ(text("lblTimerWaiting"), c.texts[second])
                << c.status << " " << c.remaining << " @" << second;
            EXPECT_EQ(colourOf(*game, "lblTimerWaiting"), c.colours[second]) << c.status << " @" << second;
            testsupport::advance(1.0);
        }
        // This is checked only where the loop outlasts the phase, as with 7 seconds in 9 steps;
        // after 5 steps of the 12 the timer is still running. A phase sent with no time left is
        // excluded too.
        if (c.remaining >= 1 && c.remaining < static_cast<int>(c.texts.size())) {
            EXPECT_FALSE(part("bgTimerWaiting").isVisible()) << "hidden once the phase ran out";
        }
    }
}

TEST_F(TaiXiuTest, ABetIsAnsweredByTheNextReplyAsTheTableSays) {
    struct Case {
        const char* reply;
        const char* message;
        size_t chips;
    };
    // Zero and any positive number count as success, 12 as much as 0. Null and the text "0" are no
    // numbers, so they end in the same message as -1 and put no chip on the table.
    const Case cases[] = {
        {"0", "Đặt thành công", 1},           {"12", "Đặt thành công", 1},
        {"-207", "Hết thời gian.", 0},        {"-208", "Chỉ được chọn 1 cửa.", 0},
        {"-212", "Đặt cửa không hợp lệ.", 0}, {"-232", "Lỗi dữ liệu", 0},
        {"-102", "Dữ liệu không hợp lệ", 0},  {"-99", "Lỗi hệ thống", 0},
        {"-51", "Tài khoản không đủ.", 0},    {"-1", "Đặt không thành công", 0},
        {"null", "Đặt không thành công", 0},  {"\"0\"", "Đặt không thành công", 0},
    };
    session(1, 40);
    for (const Case& c : cases) {
        // Chips of earlier successful cases stay on the table, so a case is judged by the
        // difference and not by the count.
        const size_t before = game->getChipsOnTable();
        tap(part("btnSelectXiu"));
        EXPECT_TRUE(game->isAwaitingBetReply());
        EXPECT_EQ(part("btnSelectTai").getColor(), (Color3B{104, 104, 104}));
        deliver(std::string(R"({"I":"3","R":)") + c.reply + "}");
        EXPECT_FALSE(game->isAwaitingBetReply());
        EXPECT_EQ(text("lblMessage"), c.message) << c.reply;
        EXPECT_EQ(game->getChipsOnTable() - before, c.chips) << c.reply;
        // A reply nobody waits for changes nothing.
        deliver(R"({"I":"4","R":-51})");
        EXPECT_EQ(text("lblMessage"), c.message);
    }
    // The chip flies from the chosen chip to the side in 0.3 s, at 0.4 of its size.
    tap(part("btnSelectTai"));
    deliver(R"({"I":"5","R":0})");
    auto& table = part("panelSelectBetValue");
    // The chip is added when the reply comes, so it is the last child, behind those the loop left
    // on the table. It is read before any time passes, while it still lies on the chosen chip.
    const auto chip = std::dynamic_pointer_cast<engine::Sprite>(table.getChildren().back());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->getPosition(), part("btnBetValue_0").getPosition());
    EXPECT_FLOAT_EQ(chip->getScaleX(), 0.4f);
    testsupport::advance(TaiXiu::kChipFlightSeconds);
    EXPECT_EQ(chip->getPosition(), part("btnSelectTai").getPosition());
    // The message fades in 3 s, and the strip comes back.
    testsupport::advance(TaiXiu::kMessageFadeSeconds);
    EXPECT_EQ(text("lblMessage"), "");
    EXPECT_TRUE(part("panelGameHistory").isVisible());
}

TEST_F(TaiXiuTest, OutsideTheBettingPhaseTheSidesTakeNoTap) {
    session(2, 12);
    tap(part("btnSelectTai"));
    // A tap that got through would have started the wait for a reply, as in the betting phase.
    // Here there is no wait, and the opening text has not been replaced.
    EXPECT_FALSE(game->isAwaitingBetReply());
    EXPECT_EQ(text("lblMessage"), "Đang vào game...");
}

TEST_F(TaiXiuTest, TheRollPlaysItsThirtySevenFramesInTheBowlThenShowsTheResult) {
    session(1, 40);
    deliver(invocation("currentResult", R"({"Dice1":6,"Dice2":5,"Dice3":4,"DiceSum":15,"LocationIDWin":2})"));
    auto& bowl = part("imgChen");
    auto roll = std::dynamic_pointer_cast<engine::Sprite>(bowl.getChildByTag(TaiXiu::kTagRoll));
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->getLocalZOrder(), 10);
    EXPECT_EQ(roll->getPosition(),
              engine::Vec2(bowl.getContentSize().width / 2, bowl.getContentSize().height / 2));
    // The 37 frames take 1.46 s, about 0.0395 s each. 0.7 / 0.0395 is 17.7, and the pictures are
    // numbered from 0, so dice17 is on show.
    testsupport::advance(0.7);
    EXPECT_EQ(roll->getDisplayFrameName(), "MiniGames/dices/dice17.png");
    // This stops one sixtieth of a second before the end, where the last picture, number 36, must
    // still be there. The two sixtieths after it step past the end, when the roll removes itself
    // and the result appears.
    testsupport::advance(TaiXiu::kRollFrames * TaiXiu::kRollFrameSeconds - 0.7 - 1.0 / 60.0);
    EXPECT_NE(bowl.getChildByTag(TaiXiu::kTagRoll), nullptr) << "all 37 frames, 1.46 s";
    EXPECT_EQ(roll->getDisplayFrameName(), "MiniGames/dices/dice36.png");
    testsupport::advance(2.0 / 60.0);
    EXPECT_EQ(bowl.getChildByTag(TaiXiu::kTagRoll), nullptr);
    const char* faces[] = {"MiniGames/dices/6.png", "MiniGames/dices/5.png", "MiniGames/dices/4.png"};
    for (int i = 0; i < 3; ++i) {
        auto& die = dynamic_cast<engine::ui::Image&>(part("imgDice" + std::to_string(i + 1)));
        EXPECT_TRUE(die.isVisible());
        EXPECT_EQ(die.getImageName(), faces[i]);
    }
    EXPECT_TRUE(part("imgBgDice").isVisible());
    EXPECT_EQ(text("lblScore"), "15");
    // LocationIDWin chooses the picture: 2 is Tai and 1 is Xiu, the same numbers that bets use for
    // their side.
    EXPECT_EQ(dynamic_cast<engine::ui::Image&>(part("imgResult")).getImageName(), "MiniGames/tai.png");
    EXPECT_TRUE(part("imgResult").isVisible());

    // A result without a second die plays nothing and keeps the dice shown.
    deliver(invocation("currentResult", R"({"Dice1":1,"Dice2":0,"Dice3":1,"LocationIDWin":1})"));
    EXPECT_EQ(bowl.getChildByTag(TaiXiu::kTagRoll), nullptr);
    EXPECT_EQ(dynamic_cast<engine::ui::Image&>(part("imgDice1")).getImageName(), faces[0]);
    // The next betting phase clears the result.
    session(1, 40, 501);
    EXPECT_FALSE(part("imgBgDice").isVisible());
    EXPECT_FALSE(part("imgResult").isVisible());
    EXPECT_EQ(text("lblScore"), "");
}

TEST_F(TaiXiuTest, RoundResultsClearTheTableAndShowThePlayersOwnWin) {
    struct Case {
        const char* rows;
        const char* win;  // empty: no win shown
        Color3B colour;
        int64_t bit, bac;
    };
    // The first row is another account's and the second belongs to session 499, not 500, so both
    // leave the balances alone. The third is the player's own with no prize: its balance of 0 is
    // stored, but no win is shown. BetType then decides the currency, 1 for Bit and 2 for Bac.
    const Case cases[] = {
        {R"([{"AccountID":8,"GameSessionID":500,"Balance":1,"BetType":1,"PrizeValue":90}])", "", {}, 5, 5},
        {R"([{"AccountID":7,"GameSessionID":499,"Balance":1,"BetType":1,"PrizeValue":90}])", "", {}, 5, 5},
        {R"([{"AccountID":7,"GameSessionID":500,"Balance":0,"BetType":1,"PrizeValue":0}])", "", {}, 0, 5},
        {R"([{"AccountID":7,"GameSessionID":500,"Balance":6000000,"BetType":1,"PrizeValue":5000000}])",
         "+5.000.000 BIT", kYellow, 6000000, 5},
        {R"([{"AccountID":7,"GameSessionID":500,"Balance":7000000,"BetType":2,"PrizeValue":5000000}])",
         "+5.000.000 BẠC", Color3B::white(), 5, 7000000},
    };
    for (const Case& c : cases) {
        // With 5 as the start, a balance that was left alone cannot be mistaken for the 0 stored
        // by the third case.
        g_lTotalBit = g_lTotalBac = 5;
        session(1, 40, 500);
        tap(part("btnSelectTai"));
        deliver(R"({"I":"1","R":0})");
        // This fills the Tai label, so that its 0 after the results is a real clearing. The
        // balance of -1 is not stored and keeps both balances at 5 until then.
        deliver(invocation("betOfAccount", R"([{"AccountID":7,"LocationID":2,"BetValue":10}],-1)"));
        ASSERT_EQ(game->getChipsOnTable(), 1u);
        session(2, 12, 500);
        // The rows for the player are the second argument, and the first is an empty list here.
        // The table is cleared in every case, even when no row is the player's own.
        deliver(invocation("resultOfAccount", std::string("[],") + c.rows));
        EXPECT_EQ(game->getChipsOnTable(), 0u);
        EXPECT_EQ(text("lblBetValueTai"), "0");
        EXPECT_EQ(g_lTotalBit, c.bit) << c.rows;
        EXPECT_EQ(g_lTotalBac, c.bac) << c.rows;
        EXPECT_EQ(part("panelWin").isVisible(), std::string(c.win) != "") << c.rows;
        if (std::string(c.win).empty()) continue;
        EXPECT_EQ(text("lblMoneyWin"), c.win);
        EXPECT_EQ(colourOf(*game, "lblMoneyWin"), c.colour);
        // The amount grows from a hundredth of its size to full size within the first 0.3 s.
        EXPECT_FLOAT_EQ(part("lblMoneyWin").getScaleX(), 0.01f);
        const float glowAtStart = part("imgWin").getRotation();
        testsupport::advance(0.3);
        EXPECT_FLOAT_EQ(part("lblMoneyWin").getScaleX(), 1);
        testsupport::advance(0.5);
        // By now 0.3 + 0.5 = 0.8 s have passed, and 0.8 of 360 degrees is 288.
        EXPECT_NEAR(part("imgWin").getRotation() - glowAtStart, 288, 1e-2) << "one turn a second";
        // The 0.8 s already spent are taken off, and one frame more, so the panel is seen in its
        // last frame and gone in the next.
        testsupport::advance(TaiXiu::kWinSeconds - 0.8 - 1.0 / 60.0);
        EXPECT_TRUE(part("panelWin").isVisible());
        testsupport::advance(1.0 / 60.0);
        EXPECT_FALSE(part("panelWin").isVisible());
        // Hiding the panel has to stop the endless turn of the glow as well, or it would run on
        // unseen and the next win would add to it.
        EXPECT_EQ(part("imgWin").getNumberOfRunningActions(), 0u);
    }
}

TEST_F(TaiXiuTest, TheTotalsShownAreThoseOfTheCurrencyChosen) {
    // Each list holds the room of one currency, told by BetType, and the empty third list is
    // passed over. TotalBetValue1 is the Xiu side and TotalBetValue2 the Tai side, so 1500 is
    // shown under Xiu.
    const std::string rooms =
        R"([{"BetType":1,"TotalBetValue1":1500,"TotalBetValue2":250000,"TotalAccount1":1,)"
        R"("TotalAccount2":2}],[{"BetType":2,"TotalBetValue1":7000000,"TotalBetValue2":0}],[])";
    deliver(invocation("currentRoomsInfo", rooms));
    EXPECT_EQ(text("lblMoneyUsersTai"), "250.000");
    EXPECT_EQ(text("lblMoneyUsersXiu"), "1.500");
    EXPECT_EQ(colourOf(*game, "lblMoneyUsersTai"), kYellow);
    tap(part("btnBac"));
    // The very same message is delivered again: only the currency chosen decides which of its
    // rooms is shown.
    deliver(invocation("currentRoomsInfo", rooms));
    EXPECT_EQ(text("lblMoneyUsersTai"), "0");
    EXPECT_EQ(text("lblMoneyUsersXiu"), "7.000.000");
    EXPECT_EQ(colourOf(*game, "lblMoneyUsersXiu"), Color3B::white());
}

TEST_F(TaiXiuTest, TheHistoryStripDrawsTheNewestResultAtItsRightEdge) {
    auto& strip = part("panelGameHistory");
    deliver(invocation("gameHistory", "[]"));
    EXPECT_FALSE(strip.isVisible()) << "an empty list leaves the strip";
    deliver(invocation("gameHistory", R"([{"LocationIDWin":2,"DiceSum":15},{"LocationIDWin":1,"DiceSum":4},)"
                                      R"({"LocationIDWin":2,"DiceSum":11}])"));
    EXPECT_TRUE(strip.isVisible());
    EXPECT_EQ(text("lblMessage"), "");
    struct Row {
        const char* image;
        const char* sum;
        Color3B colour;
    };
    // The first entry of the list is the newest and gets the picture marked as current. The later
    // Tai result has the plain one, and the sum of a Xiu result is black.
    const Row rows[] = {{"MiniGames/tai_history_current.png", "15", kYellow},
                        {"MiniGames/xiu_history.png", "4", Color3B::black()},
                        {"MiniGames/tai_history.png", "11", kYellow}};
    const auto& children = strip.getChildren();
    ASSERT_EQ(children.size(), 6u);
    const float width = children[0]->getContentSize().width;
    ASSERT_GT(width, 0);
    for (size_t i = 0; i < 3; ++i) {
        // The pictures, then the sums above them.
        const auto image = std::dynamic_pointer_cast<engine::Sprite>(children[i]);
        const auto label = std::dynamic_pointer_cast<engine::ui::Text>(children[3 + i]);
        ASSERT_TRUE(image && label) << i;
        EXPECT_EQ(image->getDisplayFrameName(), rows[i].image);
        // Pictures are centred half a width in from the right edge and go left from there. In a
        // strip of 300 with pictures of 30, the centres would be at 285, 255 and 225.
        const engine::Vec2 at(strip.getContentSize().width - width * (static_cast<float>(i) + 0.5f),
                              strip.getContentSize().height / 2);
        EXPECT_EQ(image->getPosition(), at);
        EXPECT_EQ(label->getPosition(), at);
        EXPECT_EQ(label->getString(), rows[i].sum);
        EXPECT_EQ(label->getTextColor(), rows[i].colour);
        EXPECT_EQ(label->getLocalZOrder(), 10);
        EXPECT_FLOAT_EQ(label->getFontSize(), 14);
        EXPECT_FALSE(label->getFontName().empty()) << "a text without a face draws nothing";
    }
    deliver(invocation("gameHistory", ""));
    EXPECT_EQ(strip.getChildren().size(), 6u) << "nor do arguments without the list";
}

TEST_F(TaiXiuTest, ClosingHidesTheGameAndLeavesTheLauncher) {
    tap(part("btnClose"));
    // The fixture still holds the game, so the checks below show that closing itself ends the
    // subscription and does not leave it to the destructor.
    EXPECT_EQ(launcher->getChildByName("TAI_XIU"), nullptr);
    EXPECT_FALSE(game->isSubscribed());
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kOnMiniGameSocket), 0u);
}

}  // namespace
