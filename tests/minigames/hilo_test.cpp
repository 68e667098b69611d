// Hi-Lo headless, its messages handed in as the connection delivers them: the card cells, the
// countdown's texts, the buttons allowed by the step, the bet replies and their refusals, the roll,
// the rates, the countdown's own move, the aces, the win, the saved turn and the connection's news.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/Session.h"
#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "minigames/HiLo.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using engine::Color3B;
using minigametest::deliver;
using minigametest::textOf;

// Room buttons show why colour and touch are checked apart: on an idle game the chosen room is
// white and takes no touch, while the others are grey and do.
constexpr Color3B kGrey{104, 104, 104};

// `args` is raw JSON text for the method's arguments, empty for none. The connection's own news,
// "opened" and "closed", goes through the same call as the hub's results.
std::string hilo(const std::string& method, const std::string& args) {
    return minigametest::invocation(method, args, "hiLoHub");
}

// Each test plays both sides: it taps a control, hands in the reply a server would send, then
// advances virtual time to let the roll, countdown or display run. With no server behind it, a
// request the game makes is seen through its state: getStepKind, getDirection and the controls
// switched off.
class HiLoTest : public minigametest::MiniGameScreenTest {
protected:
    // The game is made by the launcher as its child "HI_LO", so it is looked up after the
    // launcher's replies are in. A failed ASSERT here makes gtest skip the test body, so the tests
    // use `game` without checking it. The "opened" message comes last because the controls need an
    // open connection.
    void SetUp() override {
        MiniGameScreenTest::SetUp();
        launcher = openLauncher();
        launcher->setShowGame("btnHiLo");
        waitForReplies();
        game = std::dynamic_pointer_cast<HiLo>(launcher->getChildByName("HI_LO"));
        ASSERT_NE(game, nullptr);
        deliver(hilo("opened", ""));
    }

    // A bet's result, `fields` inside its object.
    void betReply(const std::string& fields) { deliver(hilo("resultCardSlotSetBet", "{" + fields + "}")); }
    // The status 1 and a comma come first, so `fields` must not be empty. A test that needs the
    // idle answer delivers currentStep 0 itself.
    void savedTurn(const std::string& fields) {
        deliver(hilo("resultCardSlotAccountInfo", "{\"responseStatus\":1," + fields + "}"));
    }
    // Play answered with `card`, the roll played out: step 1, the stake of room 1 riding.
    void playDealt(int card, const std::string& rates = R"("betRateUp":1.5,"betRateDown":0.5)") {
        // The tap must come before the reply, which answers the play. The game has to be idle at
        // this point, since Play is refused from step 1 on.
        tap(part("panelPlay"));
        // The rates carry a decimal point on purpose: one written as an integer is skipped and
        // leaves that side without an offer. The card number closes the object, so it can be
        // appended as plain text.
        betReply(R"("responseStatus":1,"prizeValue":1000,"betValue":1000,"step":1,"isJackpot":0,)" + rates +
                 R"(,"balance":9000,"turnId":77,"cardId":)" + std::to_string(card));
        // Waiting out exactly the roll leaves the countdown at its full kStepSeconds, so the tests
        // can count from there.
        testsupport::advance(HiLo::kRollSeconds);
    }

    std::string text(const std::string& name) const { return textOf(*game, name); }
    engine::ui::Widget& part(const std::string& name) const { return widget(*game, name); }

    std::shared_ptr<MiniGames> launcher;
    std::shared_ptr<HiLo> game;
};

// Cards run in blocks of 13. With rank = card % 13, the column is (rank + 1) % 13, which puts the
// ace, rank 12, in column 0. Blocks 0, 1, 2 and 3 lie in rows 3, 2, 0 and 1. Card 38 is block 2,
// rank 12, hence column 0, row 0. Numbers outside 0 to 51 (-1, 52, 60) share the cell at column 4,
// row 0.
TEST(HiLoTables, CardCellsOfTheSheet) {
    struct Case {
        int card;
        int column, row;
    };
    for (const Case& c : {Case{0, 1, 3}, Case{11, 12, 3}, Case{12, 0, 3}, Case{13, 1, 2}, Case{38, 0, 0},
                          Case{51, 0, 1}, Case{60, 4, 0}, Case{-1, 4, 0}, Case{52, 4, 0}}) {
        const engine::Rect cell = HiLo::cardCell(c.card);
        EXPECT_EQ(cell.origin, engine::Vec2(91.f * c.column, 125.f * c.row)) << c.card;
        EXPECT_EQ(cell.size, engine::Size(91, 125)) << c.card;
    }
}

// The cases sit where the padding changes: 9 to 10 seconds, 59 to 60, and 65 to 70, where the
// seconds after a full minute need their own leading zero.
TEST(HiLoTables, CountdownTexts) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (const Case& c : {Case{0, "00:00"}, Case{9, "00:09"}, Case{10, "00:10"}, Case{59, "00:59"},
                          Case{60, "01:00"}, Case{65, "01:05"}, Case{70, "01:10"}, Case{119, "01:59"}})
        EXPECT_EQ(HiLo::countdownText(c.seconds), c.text) << c.seconds;
}

// A refusal is a text and permission is null. Play needs a step of 0 or below, a guess needs step
// 1 or more, and ending the turn needs step 2, after one guess has been won. Step -1 counts as
// idle, like 0.
TEST(HiLoTables, WhenEachButtonIsAllowed) {
    using Move = HiLo::Move;
    const char* play = "Bấm nút \"Play\" để chơi";
    struct Case {
        Move move;
        int step;
        const char* refusal;  // null: allowed
    };
    for (const Case& c :
         {Case{Move::Play, -1, nullptr}, Case{Move::Play, 0, nullptr}, Case{Move::Play, 1, "Không hợp lệ."},
          Case{Move::Play, 3, "Không hợp lệ."}, Case{Move::Higher, 0, play}, Case{Move::Higher, 1, nullptr},
          Case{Move::Lower, 0, play}, Case{Move::Lower, 2, nullptr}, Case{Move::NewTurn, 0, play},
          Case{Move::NewTurn, -1, play}, Case{Move::NewTurn, 1, "Chưa thể sang lượt mới"},
          Case{Move::NewTurn, 2, nullptr}}) {
        const char* refused = HiLo::refusal(c.move, c.step);
        if (c.refusal == nullptr) {
            EXPECT_EQ(refused, nullptr) << c.step;
        } else {
            // ASSERT stops at a missing refusal, and STREQ then compares the characters, not the
            // addresses of the two texts.
            ASSERT_NE(refused, nullptr) << c.step;
            EXPECT_STREQ(refused, c.refusal) << c.step;
        }
    }
}

TEST_F(HiLoTest, ItOpensIdleInBitRoomOneAndTheConnectionOpensItsControls) {
    EXPECT_EQ(game->getCurrency(), BIT);
    EXPECT_EQ(game->getRoomId(), 1);
    EXPECT_EQ(text("lblCurrentValue"), "1.000");
    EXPECT_EQ(text("lblTimer"), "02:00");
    EXPECT_FALSE(part("panelWin").isVisible());
    EXPECT_FALSE(part("btnHelp").isVisible());
    const char* labels[] = {"1K", "10K", "50K", "100K", "500K"};
    for (int i = 0; i < HiLo::kRoomCount; ++i) {
        // The button names count from 0 and the room ids from 1, so btnRoom0 stands for room 1,
        // the one chosen at the start.
        auto& room = dynamic_cast<engine::ui::Button&>(part("btnRoom" + std::to_string(i)));
        EXPECT_EQ(room.getTitleText(), labels[i]);
        EXPECT_EQ(room.getColor(), i == 0 ? Color3B::white() : kGrey);
        EXPECT_EQ(room.isTouchEnabled(), i != 0);
    }
    EXPECT_TRUE(part("panelPlay").isTouchEnabled());
    EXPECT_TRUE(part("btnRank").isTouchEnabled());
    EXPECT_EQ(part("btnLuotMoi").getColor(), Color3B::white());

    // Bac: its labels and stakes; room 4 of it.
    tap(part("btnDa"));
    EXPECT_EQ(game->getCurrency(), BAC);
    EXPECT_EQ(dynamic_cast<engine::ui::Button&>(part("btnRoom3")).getTitleText(), "1M");
    tap(part("btnRoom3"));
    EXPECT_EQ(game->getRoomId(), 4);
    EXPECT_EQ(game->getRoomValue(), 1000000);
    EXPECT_EQ(text("lblCurrentValue"), "1.000.000");
    // The pool message names its currency and room. Here they match what was just chosen, BetType
    // 2 for Bac and RoomID 4, so the label takes the amount.
    deliver(hilo("jackpotCardSlot", R"({"Jackpot":50000000,"BetType":2,"RoomID":4})"));
    EXPECT_EQ(text("lblJackPot"), "50.000.000");
    EXPECT_EQ(minigametest::colourOf(*game, "lblJackPot"), Color3B::white());

    // Lost, then back: the connection's news.
    deliver(hilo("closed", ""));
    EXPECT_EQ(text("lblMessage"), "Mất kết nối, đang kết nối lại...");
    EXPECT_FALSE(part("panelPlay").isTouchEnabled());
    EXPECT_FALSE(part("btnUp").isTouchEnabled());
    // Room 4 is the chosen one by now, so btnRoom0 is off because of the lost connection and not
    // because it is the selection.
    EXPECT_FALSE(part("btnRoom0").isTouchEnabled());
    EXPECT_FALSE(part("btnHistory").isTouchEnabled());
    EXPECT_EQ(part("btnLuotMoi").getColor(), kGrey);
    deliver(hilo("opened", ""));
    EXPECT_EQ(text("lblMessage"), "");
    EXPECT_TRUE(part("panelPlay").isTouchEnabled());
    EXPECT_TRUE(part("btnRoom0").isTouchEnabled());
}

TEST_F(HiLoTest, TheButtonsAnswerByTheStep) {
    tap(part("btnUp"));
    EXPECT_EQ(text("lblMessage"), "Bấm nút \"Play\" để chơi");
    tap(part("btnLuotMoi"));
    EXPECT_EQ(text("lblMessage"), "Bấm nút \"Play\" để chơi");
    // Rates above 0 on both sides leave the turn waiting at step 1, where guessing is allowed but
    // ending the turn is not.
    playDealt(5);
    EXPECT_EQ(game->getStep(), 1);
    tap(part("btnLuotMoi"));
    EXPECT_EQ(text("lblMessage"), "Chưa thể sang lượt mới");
    // A take that got through would have changed the step kind to kTake, as the countdown's take
    // does in the winning streak test.
    EXPECT_EQ(game->getStepKind(), HiLo::kGuess) << "nothing sent";
    tap(part("btnSao"));
    tap(part("btnDa"));
    EXPECT_EQ(text("lblMessage"), "Đang chơi không thể chuyển");
    EXPECT_EQ(game->getCurrency(), BIT);
    // The rooms take no touches during a turn; a room's handler refuses all the same.
    EXPECT_FALSE(part("btnRoom2").isTouchEnabled());
    game->touchRoom(&part("btnRoom2"));
    EXPECT_EQ(text("lblMessage"), "Đổi mệnh giá sau khi hết lượt.");
    EXPECT_EQ(game->getRoomId(), 1);
}

TEST_F(HiLoTest, TheRollShowsThirteenRandomCardsThenTheDealtOneWithItsRates) {
    tap(part("panelPlay"));
    EXPECT_FALSE(part("panelPlay").isTouchEnabled());
    EXPECT_FALSE(part("btnRoom1").isTouchEnabled());
    // One rate is a decimal and the other an integer, to check both readings in one deal. The
    // reply is inspected before time moves, while the strip still holds its starting layout.
    betReply(R"("responseStatus":1,"prizeValue":1000,"betValue":1000,"step":1,"isJackpot":0,)"
             R"("betRateUp":1.5,"betRateDown":2,"balance":9000,"turnId":77,"cardId":51)");
    EXPECT_EQ(text("lblTurnID"), "@77");
    auto& strip = part("panelCards");
    // Thirteen fillers and the dealt card, which is added last and so is found at the back.
    ASSERT_EQ(strip.getChildren().size(), 14u);
    EXPECT_TRUE(game->isRolling());
    auto dealt = std::dynamic_pointer_cast<engine::Sprite>(strip.getChildren().back());
    ASSERT_NE(dealt, nullptr);
    EXPECT_EQ(dealt->getTextureRect().origin, engine::Vec2(0, 125)) << "the ace of block 3";
    EXPECT_EQ(dealt->getPosition(), engine::Vec2(1227.5f, 62.5f));
    // Taken before the roll, because the end position is checked as a shift from it.
    const engine::Vec2 home = strip.getPosition();
    testsupport::advance(HiLo::kRollSeconds);
    EXPECT_FALSE(game->isRolling());
    // The shift is thirteen card widths: 13 x 91 = 1183.
    EXPECT_EQ(strip.getPosition(), home + engine::Vec2(-1183, 0)) << "the dealt card where the first began";
    EXPECT_EQ(g_lTotalBit, 9000);
    // 1.5 read; 2 (an integer) skipped, the rate stays 0: lower is offered for nothing.
    EXPECT_FLOAT_EQ(game->getRateUp(), 1.5f);
    EXPECT_FLOAT_EQ(game->getRateDown(), 0.f);
    // The label shows money, not the rate itself: the stake riding times the rate, 1000 x 1.5 =
    // 1500, printed with a dot for thousands.
    EXPECT_EQ(text("lblBetRateUp"), "1.500");
    EXPECT_EQ(text("lblBetRateDown"), "0");
    EXPECT_TRUE(part("imgBgUp").isVisible());
    EXPECT_TRUE(part("btnUp").isTouchEnabled());
    EXPECT_FALSE(part("btnDown").isTouchEnabled());
    EXPECT_EQ(part("btnDown").getColor(), kGrey);
    EXPECT_EQ(part("btnLuotMoi").getColor(), kGrey) << "step 1 cannot take";
    // Card 51 is an ace (51 % 13 = 12), so it is counted as soon as it is dealt.
    EXPECT_EQ(game->getAcesShown(), 1);
    EXPECT_EQ(game->getCountdown(), HiLo::kStepSeconds);
}

TEST_F(HiLoTest, TheCountdownReadsItsFormsThenGuessesTheOnlySideOffered) {
    // A rate of 0.0 means the side is not offered, which leaves higher as the one possible move.
    // From 120 seconds, 55 leave 65 ("01:05"), 56 more leave 9 ("00:09"), and the last 9 bring the
    // countdown to its move.
    playDealt(3, R"("betRateUp":1.5,"betRateDown":0.0)");
    testsupport::advance(55);
    EXPECT_EQ(text("lblTimer"), "01:05");
    testsupport::advance(56);
    EXPECT_EQ(text("lblTimer"), "00:09");
    EXPECT_TRUE(part("btnUp").isTouchEnabled());
    testsupport::advance(9);
    // Direction 1 is higher and 0 is lower. The step kind alone would not tell which side was
    // picked.
    EXPECT_EQ(game->getDirection(), 1);
    EXPECT_EQ(game->getStepKind(), HiLo::kGuess);
    EXPECT_EQ(text("lblTimer"), "02:00") << "a bet is under way";
    EXPECT_FALSE(part("btnUp").isTouchEnabled());
    // The label went back to its full text when the bet began. A countdown restarted by mistake
    // would read "01:55" by now.
    testsupport::advance(5);
    EXPECT_EQ(text("lblTimer"), "02:00") << "the countdown stopped";
}

TEST_F(HiLoTest, ACountdownWithBothSidesOfferedPicksEitherAtRandom) {
    std::set<int> picked;
    // One seed yields one pick, so seeds are tried until both sides have come up, 16 at most.
    // Fixed seeds keep the result the same from run to run.
    for (uint64_t seed = 1; seed <= 16 && picked.size() < 2; ++seed) {
        // The pass before left a guess without an answer. Step 0 in the account info makes the
        // game idle again, so that Play is allowed.
        deliver(hilo("resultCardSlotAccountInfo", R"({"responseStatus":1,"currentStep":0})"));
        engine::Random::instance().seed(seed);
        playDealt(6);
        testsupport::advance(HiLo::kStepSeconds);
        EXPECT_EQ(game->getStepKind(), HiLo::kGuess);
        picked.insert(game->getDirection());
    }
    EXPECT_EQ(picked, (std::set<int>{0, 1}));
}

TEST_F(HiLoTest, AWinningStreakTakesThePrizeWhenItsCountdownEnds) {
    playDealt(3);
    tap(part("btnUp"));
    // The prize won becomes the amount riding, and the new rates apply to it: 1500 x 2.5 = 3750
    // and 1500 x 1.25 = 1875.
    betReply(R"("responseStatus":1,"prizeValue":1500,"betValue":1500,"step":2,"isJackpot":0,)"
             R"("betRateUp":2.5,"betRateDown":1.25,"balance":9000,"turnId":77,"cardId":7)");
    testsupport::advance(HiLo::kRollSeconds);
    EXPECT_EQ(text("lblCurrentValue"), "1.500");
    EXPECT_EQ(text("lblBetRateUp"), "3.750");
    EXPECT_EQ(text("lblBetRateDown"), "1.875");
    EXPECT_EQ(part("btnLuotMoi").getColor(), Color3B::white());
    EXPECT_TRUE(part("btnLuotMoi").isTouchEnabled());
    // Both sides are offered here too, yet from step 2 the countdown takes the prize instead of
    // risking it on a guess.
    testsupport::advance(HiLo::kStepSeconds);
    EXPECT_EQ(game->getStepKind(), HiLo::kTake);
    // The take's answer: the win shown without the banner, then idle.
    betReply(R"("responseStatus":1,"prizeValue":1500,"betValue":1500,"step":0,"isJackpot":0,)"
             R"("betRateUp":0.0,"betRateDown":0.0,"balance":10500,"turnId":77)");
    EXPECT_TRUE(part("panelWin").isVisible());
    EXPECT_FALSE(part("lblJackPotWin").isVisible());
    EXPECT_EQ(text("lblMoneyWin"), "+1.500 BIT");
    // Without the jackpot banner the amount sits at 40; with it, at 20.
    EXPECT_EQ(part("lblMoneyWin").getPosition().y, 40);
    EXPECT_EQ(g_lTotalBit, 10500);
    EXPECT_EQ(game->getStep(), 0);
    EXPECT_EQ(text("lblCurrentValue"), "1.000");
    EXPECT_EQ(text("lblTurnID"), "");
    EXPECT_EQ(part("panelCards").getChildren().size(), 0u);
    testsupport::advance(HiLo::kWinSeconds);
    EXPECT_FALSE(part("panelWin").isVisible());
}

TEST_F(HiLoTest, ALostGuessSaysSoAndResetsAfterFourSeconds) {
    playDealt(3);
    tap(part("btnDown"));
    // The loss is told by prizeValue 0. The step still rises to 2, so the step alone does not mean
    // that a guess was won.
    betReply(R"("responseStatus":1,"prizeValue":0,"betValue":1000,"step":2,"isJackpot":0,)"
             R"("betRateUp":0.0,"betRateDown":0.0,"balance":9000,"turnId":77,"cardId":9)");
    testsupport::advance(HiLo::kRollSeconds);
    EXPECT_EQ(text("lblMessage"), "Bạn đã thua.");
    EXPECT_FALSE(part("btnLuotMoi").isTouchEnabled());
    // The lost turn keeps its step until the delay is over, and Play becomes possible with the
    // reset.
    EXPECT_EQ(game->getStep(), 2);
    testsupport::advance(HiLo::kLostResetSeconds);
    EXPECT_EQ(game->getStep(), 0);
    // -1 stands for no card, since 0 is a real one.
    EXPECT_EQ(game->getCardId(), -1);
    EXPECT_TRUE(part("panelPlay").isTouchEnabled());
    EXPECT_LT(part("lblMessage").getOpacity(), 255) << "the message fades";
}

TEST_F(HiLoTest, EachRefusalSaysItsMessageAndResets) {
    struct Case {
        int status;
        const char* message;
    };
    for (const Case& c :
         {Case{-207, "Hết thời gian đặt"}, Case{-212, "Đặt cửa không hợp lệ."},
          Case{-214, "Phòng không đúng"}, Case{-215, ""}, Case{-216, "Không hợp lệ."},
          Case{-99, "Lỗi hệ thống"}, Case{-51, "Tài khoản không đủ."}, Case{-1, "Đặt không thành công"}}) {
        // Every pass needs a fresh turn, and that works because the refusal before it made the
        // game idle. Status -215 resets in the same way but has an empty text.
        playDealt(3);
        tap(part("btnUp"));
        // A refusal carries its status and nothing else, so the reset must not depend on the other
        // fields.
        betReply("\"responseStatus\":" + std::to_string(c.status));
        EXPECT_EQ(text("lblMessage"), c.message) << c.status;
        // The right text in a label left faded could not be read, so the opacity is checked along
        // with it.
        EXPECT_EQ(part("lblMessage").getOpacity(), 255) << c.status;
        EXPECT_EQ(game->getStep(), 0) << c.status;
        EXPECT_TRUE(part("panelPlay").isTouchEnabled()) << c.status;
    }
    // Not a result at all: nothing happens.
    playDealt(3);
    tap(part("btnUp"));
    // First a string where an object is expected, then a status that is the string "1" instead of
    // a number. Both leave the turn at step 1, still waiting for its answer.
    deliver(hilo("resultCardSlotSetBet", R"("no")"));
    betReply(R"("responseStatus":"1")");
    EXPECT_EQ(game->getStep(), 1);
    EXPECT_FALSE(part("panelPlay").isTouchEnabled());
    // A result without a card: stored, and the game keeps waiting, its controls off, no countdown.
    betReply(R"("responseStatus":1,"prizeValue":1500,"betValue":1500,"step":2,"turnId":77)");
    EXPECT_EQ(game->getStep(), 2);
    EXPECT_FALSE(game->isRolling());
    // The 2 seconds past the roll would show up in the timer if a countdown had been started.
    testsupport::advance(HiLo::kRollSeconds + 2);
    EXPECT_FALSE(part("btnUp").isTouchEnabled());
    EXPECT_FALSE(part("btnLuotMoi").isTouchEnabled());
    EXPECT_EQ(text("lblTimer"), "02:00");
}

TEST_F(HiLoTest, AcesFlyIntoTheThreeSlotsAndAFourthIsNotCollected) {
    // All four cards are aces (12, 25, 38 and 51 each give 12 modulo 13), one more than there are
    // slots.
    savedTurn(R"("currentStep":4,"currentTurnId":9,"currentBetValue":4000,"currentRoomId":1,)"
              R"("currentBetType":1,"betRateUp":1.1,"betRateDown":0.0,"currentCardData":"12,25,38,51",)"
              R"("currentAces":"12,25,38,51","remainTime":60)");
    // The count is right at once, while the cards reach their slots and final scale after the
    // flight.
    EXPECT_EQ(game->getAcesShown(), 3);
    auto& panel = part("panelGame");
    EXPECT_EQ(panel.getChildByName("ACES_CARD_3"), nullptr);
    testsupport::advance(HiLo::kAceFlightSeconds);
    for (int i = 0; i < 3; ++i) {
        auto ace = panel.getChildByName("ACES_CARD_" + std::to_string(i));
        ASSERT_NE(ace, nullptr) << i;
        EXPECT_EQ(ace->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(ace->getScaleX(), HiLo::kAceScale);
        EXPECT_EQ(ace->getPosition(), part("imgCardBonus_" + std::to_string(i)).getPosition()) << i;
    }
    deliver(hilo("resultCardSlotAccountInfo", R"({"responseStatus":1,"currentStep":0})"));
    EXPECT_EQ(panel.getChildByName("ACES_CARD_0"), nullptr) << "the reset takes them away";
    EXPECT_EQ(game->getAcesShown(), 0);
}

// The plate lies between the guess buttons: an amount too long for it grows to the plate's width.
TEST_F(HiLoTest, AWinAmountTooLongForThePlateGrowsToItsWidthOnly) {
    // The first amount fits the plate. The second is the largest signed 32-bit integer, the
    // longest prize an int can hold.
    for (const int prize : {1500, 2147483647}) {
        playDealt(3);
        tap(part("btnUp"));
        betReply(R"("responseStatus":1,"prizeValue":)" + std::to_string(prize) +
                 R"(,"betValue":1500,"step":2,"isJackpot":0,"betRateUp":2.5,"betRateDown":1.25,)"
                 R"("balance":9000,"turnId":77,"cardId":7)");
        testsupport::advance(HiLo::kRollSeconds);
        // The prize riding is the one taken.
        tap(part("btnLuotMoi"));
        // No prizeValue is sent here, so the amount on the plate has to come from the reply
        // before.
        betReply(R"("responseStatus":1,"step":0,"isJackpot":0,"balance":1,"turnId":77)");
        ASSERT_TRUE(part("panelWin").isVisible());
        // The size is measured after kBannerSeconds, when the amount has finished growing.
        testsupport::advance(HiLo::kBannerSeconds);
        auto& amount = part("lblMoneyWin");
        const float room = part("panelWin").getContentSize().width - HiLo::kWinRim;
        if (prize == 1500) {
            EXPECT_FLOAT_EQ(amount.getScaleX(), 1);
        } else {
            EXPECT_LT(amount.getScaleX(), 1);
            // The content size ignores the scale, so the width on screen is the product of the
            // two.
            EXPECT_NEAR(amount.getContentSize().width * amount.getScaleX(), room, 0.5);
        }
        // Lets the win display run out, so that the next pass starts from a clean idle screen.
        testsupport::advance(HiLo::kWinSeconds);
    }
}

TEST_F(HiLoTest, ASavedTurnComesBackWithItsCardRoomCurrencyRatesAndTime) {
    // The amount riding differs from room 4's stake of 1000000, so the label must come from the
    // saved turn. The rate applies to it as well: 1030000 x 1.25 = 1287500.
    savedTurn(R"("currentStep":2,"currentTurnId":31,"currentBetValue":1030000,"currentRoomId":4,)"
              R"("currentBetType":2,"betRateUp":1.25,"betRateDown":2,"currentCardData":"5,0",)"
              R"("currentAces":"","remainTime":65)");
    EXPECT_EQ(game->getStep(), 2);
    EXPECT_EQ(game->getRoomId(), 4);
    EXPECT_EQ(game->getCurrency(), BAC);
    EXPECT_EQ(part("btnDa").getColor(), Color3B::white());
    EXPECT_EQ(minigametest::colourOf(*game, "lblMoneyWin"), Color3B::white()) << "a win in Bac";
    EXPECT_EQ(text("lblTurnID"), "@31");
    EXPECT_EQ(text("lblCurrentValue"), "1.030.000");
    EXPECT_EQ(text("lblBetRateUp"), "1.287.500");
    EXPECT_FALSE(part("btnDown").isTouchEnabled()) << "the integer 2 is no rate";
    EXPECT_EQ(part("btnLuotMoi").getColor(), Color3B::white());
    EXPECT_FALSE(part("btnRoom0").isTouchEnabled());
    auto& strip = part("panelCards");
    // A saved card is laid down alone, with no roll. The list "5,0" is in dealing order, so its
    // last entry is the card in play.
    ASSERT_EQ(strip.getChildren().size(), 1u);
    auto card = std::dynamic_pointer_cast<engine::Sprite>(strip.getChildren().front());
    EXPECT_EQ(card->getTextureRect().origin, engine::Vec2(91, 375)) << "the last card, 0";
    EXPECT_EQ(card->getPosition(), engine::Vec2(45.5f, 62.5f));
    testsupport::advance(1);
    // The countdown resumes from the saved 65 seconds, not from the full step.
    EXPECT_EQ(text("lblTimer"), "01:04");
}

TEST_F(HiLoTest, ASavedTurnWithNoTimeLeftMovesAtOnce) {
    struct Case {
        int step;
        const char* rates;
        // Direction -1 marks a take, for which no direction is checked.
        int stepKind, direction;
    };
    for (const Case& c : {Case{1, R"("betRateUp":0.0,"betRateDown":1.2)", HiLo::kGuess, 0},
                          Case{1, R"("betRateUp":1.2,"betRateDown":0.0)", HiLo::kGuess, 1},
                          Case{3, R"("betRateUp":1.2,"betRateDown":1.2)", HiLo::kTake, -1}}) {
        // With remainTime 0 the move is made while the message is handled, so the step kind is
        // checked with no time advanced. At step 1 the only offered side is guessed; at step 3 the
        // prize is taken although both sides are offered.
        savedTurn("\"currentStep\":" + std::to_string(c.step) +
                  R"(,"currentTurnId":31,"currentBetValue":1000,"currentRoomId":1,"currentBetType":1,)" +
                  c.rates + R"(,"currentCardData":"5","currentAces":"","remainTime":0)");
        EXPECT_EQ(game->getStepKind(), c.stepKind) << c.step;
        if (c.direction >= 0) {
            EXPECT_EQ(game->getDirection(), c.direction) << c.rates;
        }
        EXPECT_FALSE(part("btnUp").isTouchEnabled()) << "the move is under way";
        testsupport::advance(2);
        EXPECT_EQ(text("lblTimer"), "02:00");
    }
}

TEST_F(HiLoTest, AJackpotShowsItsBannerThenEndsTheTurnAsTheNewTurnButtonDoes) {
    // Card 12 is the first ace and 25 the second. The jackpot shows with two aces on the table
    // because the screen follows isJackpot in the reply and not its own count.
    playDealt(12);
    tap(part("btnUp"));
    // The balance already includes the prize: 9000 + 51500 = 60500. Both rates are 0.0, so no
    // further guess is offered.
    betReply(R"("responseStatus":1,"prizeValue":51500,"betValue":1030,"step":2,"isJackpot":1,)"
             R"("betRateUp":0.0,"betRateDown":0.0,"balance":60500,"turnId":77,"cardId":25)");
    testsupport::advance(HiLo::kRollSeconds);
    EXPECT_EQ(game->getAcesShown(), 2);
    EXPECT_TRUE(part("panelWin").isVisible());
    EXPECT_TRUE(part("lblJackPotWin").isVisible());
    EXPECT_EQ(part("lblMoneyWin").getPosition().y, 20);
    EXPECT_EQ(text("lblMoneyWin"), "+51.500 BIT");
    EXPECT_EQ(g_lTotalBit, 60500);
    EXPECT_FALSE(part("btnUp").isTouchEnabled());
    EXPECT_EQ(game->getCountdown(), 0) << "no countdown";
    testsupport::advance(HiLo::kWinSeconds);
    // The take that closes the turn cannot leave here (no connection): the game is idle at once,
    // without a second win.
    EXPECT_FALSE(part("panelWin").isVisible());
    EXPECT_EQ(game->getStep(), 0);
    EXPECT_EQ(game->getAcesShown(), 0);
    EXPECT_TRUE(part("panelPlay").isTouchEnabled());
    EXPECT_TRUE(part("btnRoom1").isTouchEnabled());
}

}  // namespace
