// The slot screen's clock: the roll, the result step, the spin cycle and the win presentation, each
// checked at the moment it is due, in virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ScreenHelpers.h"
#include "engine/host/ScreenAwake.h"
#include "engine/ui/Button.h"
#include "slot/MoneyNew.h"
#include "tests/slot/RodEvedTest.h"

namespace {

using slottest::Result;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testsupport::advance;

constexpr const char* kStopSound = "sound/spin_stop.mp3";

// Adds helpers for opening the room, running one answered spin and looking for the win amount. The
// tests rely on virtual time standing still between advance() calls, so each moment is the sum of
// the advances since the result was delivered.
class RodEvedTiming : public slottest::RodEvedTest {
protected:
    // A paid room of bet 100 per line on line 1, no hub: every spin is answered by the test.
    std::shared_ptr<RodEvedLayer> openPaidRoom() {
        auto screen = open(2);
        return screen;
    }

    // Presses the spin button and answers the spin with `result`; the roll starts now.
    void spin(RodEvedLayer& screen, const Result& result) {
        tap(widget(screen, "btnSpin"));
        // A fatal assertion in a helper returns from the helper alone. If the tap starts no spin,
        // the result is not delivered, yet the calling test carries on and its later checks fail
        // as well.
        ASSERT_TRUE(screen.session().spinning);
        deliver(result);
    }

    static Result threeLines() {
        Result result;
        result.lines = {{4, {1, 7, 13}}, {7, {11, 12, 8}}, {9, {6, 12, 13}}};
        result.win = 900;
        return result;
    }

    // Looks at direct children of the win layers for a MoneyNew. One nested deeper, or placed on
    // the main panel outside a win layer, does not count.
    static bool hasMoney(const RodEvedLayer& screen) {
        for (const auto& layer : screen.getMainPanel()->getChildren()) {
            if (layer->getTag() != RodEvedLayer::kTagWinLayer) continue;
            for (const auto& child : layer->getChildren())
                if (std::dynamic_pointer_cast<MoneyNew>(child)) return true;
        }
        return false;
    }
};

TEST_F(RodEvedTiming, TheStopSoundPlaysOnceWhenTheFirstColumnStopsAndTheResultStepRunsAtThreeAndAHalf) {
    auto screen = openPaidRoom();
    spin(*screen, Result{});
    EXPECT_EQ(effectCount("sound/spin_reel.mp3"), 1);
    EXPECT_EQ(label(*screen, "lblMoneyBet"), "0") << "the total bet shows first at the end of the spin";

    // The two advances bracket the first column's stop at 2.5 s: nothing at 2.49 s, one sound at
    // 2.51 s.
    advance(2.49);
    EXPECT_EQ(effectCount(kStopSound), 0);
    advance(0.02);
    EXPECT_EQ(effectCount(kStopSound), 1);

    advance(0.97);  // 3.48 s
    EXPECT_TRUE(screen->session().spinning);
    advance(0.04);  // 3.52 s: the fifth column still moves until 3.7 s
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_EQ(label(*screen, "lblMoneyBet"), "100");
    // With no winning line the spin is already over, although this cell, in the fifth column, has
    // not reached its place. The end of the spin hangs on the 3.5 s result step and not on the
    // last column coming to rest.
    EXPECT_NE(screen->getCellSprites()[4]->getPosition(), RodEvedLayer::getPostison(4));

    // 4.52 s is past the last column's stop at 3.7 s. The count is still one, so the later columns
    // stopped without a sound of their own, and each cell must now sit exactly on its grid
    // position.
    advance(1.0);
    EXPECT_EQ(effectCount(kStopSound), 1);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(screen->getCellSprites()[i]->getPosition(), RodEvedLayer::getPostison(i)) << "cell " << i;
}

TEST_F(RodEvedTiming, TheRollCarriesEachCellToItsResultSymbolAndClearsTheLastRollsStrip) {
    auto screen = openPaidRoom();
    Result result;
    result.slots = {7, 6, 5, 4, 3, 2, 1, 7, 6, 5, 4, 3, 2, 1, 7};
    spin(*screen, result);
    const auto& reel = *screen->getReelPanel();
    // Counts afresh at each call, because the panel is captured by reference. The same lambda can
    // therefore compare the first roll with the second.
    auto tagged = [&] {
        return std::count_if(reel.getChildren().begin(), reel.getChildren().end(),
                             [](const auto& child) { return child->getTag() == RodEvedLayer::kTagRoll; });
    };
    EXPECT_EQ(tagged(), 15 * 21) << "the old sprite and 20 strip sprites of each cell";
    advance(4.0);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(screen->getCellSprites()[i]->getDisplayFrameName(),
                  "r1_" + std::to_string(result.slots[i]) + ".png");

    // The first roll has come to rest at 4.0 s and had no lines, so the button accepts another
    // spin.
    tap(widget(*screen, "btnSpin"));
    deliver(Result{});
    EXPECT_EQ(tagged(), 15 * 21) << "the previous roll's strip went";
    // 330 children are the 315 tagged ones plus the 15 sprites that are the cells now. Had the
    // first roll's 315 stayed, there would be 645 here and 630 tagged.
    EXPECT_EQ(reel.getChildren().size(), 15u * 22);
}

// Steps that follow another step of the presentation may start one frame after it: the checks
// leave that frame of slack.
TEST_F(RodEvedTiming, AWinShowsAllLinesThenOneEveryOneAndAHalfSecondsThenEndsTheSpinAgain) {
    auto screen = openPaidRoom();
    spin(*screen, threeLines());
    advance(3.51);
    EXPECT_THAT(winFrames(*screen), ElementsAre("line4.png", "line7.png", "line9.png"));
    EXPECT_TRUE(hasMoney(*screen)) << "a plain win rolls its amount under the lines";
    // Winning lines keep the spin open past the result step, unlike a result without lines, which
    // ends it at 3.5 s. Here it ends at 5.0 s, when the joint display gives way to the single
    // lines.
    EXPECT_TRUE(screen->session().spinning);
    EXPECT_EQ(effectCount("sound/win.mp3"), 1);

    advance(1.54);  // 5.05 s
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_EQ(label(*screen, "lblTotalWined"), "900");
    EXPECT_THAT(winFrames(*screen), ElementsAre("line4.png"));
    const auto& cell = screen->getCellSprites()[6];  // cell 7, on line 4
    // The raised order keeps the enlarged cell above its neighbours. It drops back to 1 once the
    // line is no longer shown.
    EXPECT_EQ(cell->getLocalZOrder(), 2);
    advance(0.5);
    EXPECT_FLOAT_EQ(cell->getScaleX(), 1.3f) << "the line's cells grow, then shake";

    advance(1.0);  // 6.55 s
    EXPECT_THAT(winFrames(*screen), ElementsAre("line7.png"));
    EXPECT_EQ(cell->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(cell->getScaleX(), 1.0f);
    EXPECT_EQ(cell->getPosition(), RodEvedLayer::getPostison(6)) << "the shake ends where it began";
    advance(1.5);
    EXPECT_THAT(winFrames(*screen), ElementsAre("line9.png"));
    // The lines start at 5.0, 6.5 and 8.0 s, so the last one is due to go at 9.5 s. The checks at
    // 9.47 s and 9.55 s stand on either side of that.
    advance(1.42);  // 9.47 s
    EXPECT_EQ(winLayerCount(*screen), 1);
    advance(0.08);
    EXPECT_EQ(winLayerCount(*screen), 0) << "the end-of-spin step ran a second time";
}

TEST_F(RodEvedTiming, ASecondRollCancelsTheLinesStillToBeShown) {
    auto screen = openPaidRoom();
    spin(*screen, threeLines());
    advance(5.5);  // the first line is up; two more lines and an end step are pending
    Result second;
    second.lines = {{2, {1, 2, 3}}};
    second.win = 300;
    spin(*screen, second);
    advance(1.5);  // past the moment of the second line
    EXPECT_THAT(winFrames(*screen), Not(Contains("line7.png")));
    advance(2.7);  // 4.2 s into the second roll: past the third line and the old end step
    EXPECT_THAT(winFrames(*screen), ElementsAre("line2.png"));
    // The second result has a line of its own, so its spin stays open until 5.0 s. An old end step
    // at 4.0 s would have cleared the flag by now.
    EXPECT_TRUE(screen->session().spinning) << "no stale end step ran";
}

TEST_F(RodEvedTiming, InAutoSpinAResultWithoutLinesStartsTheNextSpinAtTheResultStep) {
    auto screen = openPaidRoom();
    tap(widget(*screen, "btnAutoSpin"));
    ASSERT_TRUE(screen->session().autoSpin);
    EXPECT_TRUE(engine::ScreenAwake::isKeptAwake());
    EXPECT_TRUE(screen->session().spinning);
    // The global balance and the one in the result are given the same figure, so the label has a
    // single value to show.
    g_lTotalBit = 777700;
    Result result;
    result.balance = 777700;
    deliver(result);
    advance(3.49);
    EXPECT_EQ(label(*screen, "lblMoneyBet"), "0");
    advance(0.02);
    // The next spin is left unanswered, so the flag stays set and the locked buttons can be
    // examined. The spin button is disabled during auto spin, while the auto button stays enabled
    // so that the player can stop the series.
    EXPECT_TRUE(screen->session().spinning) << "the next spin went out without an idle moment";
    EXPECT_EQ(label(*screen, "lblTotalStar"), "777.700");
    EXPECT_EQ(label(*screen, "lblMoneyBet"), "100");
    EXPECT_FALSE(widget(*screen, "btnSpin").isTouchEnabled());
    EXPECT_TRUE(widget(*screen, "btnAutoSpin").isTouchEnabled());

    // Switching auto spin off lets the spin in progress run on, but releases the screen at once.
    tap(widget(*screen, "btnAutoSpin"));
    EXPECT_FALSE(screen->session().autoSpin);
    EXPECT_FALSE(engine::ScreenAwake::isKeptAwake());
    EXPECT_FALSE(widget(*screen, "btnAutoSpin").isTouchEnabled()) << "locked until the spin ends";
}

TEST_F(RodEvedTiming, AJoinWithFreeSpinsLeftPlaysTheServersSeriesOneSecondLater) {
    // The saved choice of two lines is in place before the screen opens, so the test can tell that
    // the server's lines replace it. Four lines at 100 each give the total bet of 400.
    engine::StoredSettings::instance().setString("betLines", "1,2");
    engine::StoredSettings::instance().setInt("totalLine", 2);
    auto screen = openPaidRoom();
    Result join;
    join.freeSpins = 3;
    join.freeLines = "1,3,5,7";
    join.totalLine = 4;
    notify(slottest::hubMessage("joinGame", join.json()));
    EXPECT_EQ(screen->session().selectedLines, "1,3,5,7");
    EXPECT_EQ(screen->session().totalBet, 400);
    EXPECT_EQ(label(*screen, "lblLine"), "4");
    tap(widget(*screen, "btnSpin"));
    EXPECT_FALSE(screen->session().spinning) << "the cover takes the touches until the series starts";

    advance(0.99);
    EXPECT_FALSE(screen->session().spinning);
    advance(0.02);
    EXPECT_TRUE(screen->session().spinning);
    EXPECT_TRUE(widget(*screen, "lblTurnFree").isVisible());
    // The label still shows all 3 spins while the first of them is running.
    EXPECT_EQ(label(*screen, "lblTurnFree"), "Số lượt quay miễn phí: 3");
    EXPECT_FALSE(widget(*screen, "btnAutoSpin").isTouchEnabled());
}

// ---- win presentation --------------------------------------------------------------------------

TEST_F(RodEvedTiming, BigAndSuperWinsRollTheirAmountForSixSecondsInsteadOfTheSmallOne) {
    struct Case {
        int64_t win;
        const char* title;
        const char* sound;
    } cases[] = {{5000, "imgBigWin.png", "sound/big_win.mp3"},
                 {10000, "imgSieuLon.png", "sound/giau_to.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto screen = openPaidRoom();
        Result result = threeLines();
        result.win = c.win;
        spin(*screen, result);
        advance(3.51);
        // A plain win would already show its amount at this moment. A big one holds it back until
        // its own effect starts at 5.0 s.
        EXPECT_FALSE(hasMoney(*screen));
        advance(1.54);  // 5.05 s
        EXPECT_THAT(winFrames(*screen), Contains(c.title));
        EXPECT_TRUE(hasMoney(*screen));
        EXPECT_EQ(effectCount(c.sound), 1);
        // The flags are used up when the effect starts, so they cannot trigger it again later.
        EXPECT_FALSE(screen->session().bigWin || screen->session().superWin);
        // The effect runs from 5.0 s to 11.0 s. The spin is still open at 10.98 s and closed at
        // 11.04 s, with the win layer gone.
        advance(5.93);  // 10.98 s
        EXPECT_TRUE(screen->session().spinning);
        advance(0.06);
        EXPECT_FALSE(screen->session().spinning);
        EXPECT_EQ(winLayerCount(*screen), 0);
        EXPECT_TRUE(widget(*screen, "btnSpin").isTouchEnabled());
        // Takes this case's screen off the stack before the next case opens its own. The sound
        // counts need no reset, since the two cases listen for different files.
        engine::Director::instance().popScene();
    }
}

TEST_F(RodEvedTiming, APlainWinInAutoSpinShowsTheLinesOnceThenSpinsAgain) {
    auto screen = openPaidRoom();
    tap(widget(*screen, "btnAutoSpin"));
    deliver(threeLines());
    advance(5.05);
    EXPECT_EQ(winLayerCount(*screen), 0) << "no line-by-line display";
    EXPECT_EQ(label(*screen, "lblTotalWined"), "900");
    // The flag here belongs to the following spin, which went out at 5.0 s, when the joint display
    // of the lines ended.
    EXPECT_TRUE(screen->session().spinning) << "the next spin is out";
    EXPECT_TRUE(screen->session().autoSpin);
}

TEST_F(RodEvedTiming, AResultWithoutLinesShowsNoEffectWhateverItsFlags) {
    auto screen = openPaidRoom();
    Result result;
    result.freeSpins = 5;
    // Twice the larger win of the big-win test, so the missing effect comes from the empty line
    // list and not from a small amount.
    result.win = 20000;
    result.bonusMultiplier = 2;
    result.bonusPrize = 20000;
    spin(*screen, result);
    advance(3.52);
    EXPECT_EQ(winLayerCount(*screen), 0);
    EXPECT_TRUE(screen->session().spinning) << "the first free spin starts at once";
    EXPECT_EQ(label(*screen, "lblTurnFree"), "Số lượt quay miễn phí: 5");
    // 6.52 s is well past the 5.0 s at which an effect would start after a result with lines. The
    // free spin stays unanswered, so it cannot bring an effect of its own.
    advance(3.0);
    EXPECT_EQ(winLayerCount(*screen), 0);
    EXPECT_EQ(effectCount("sound/giau_to.mp3") + effectCount("sound/bonus.mp3"), 0);
}

TEST_F(RodEvedTiming, AJackpotEndsAutoSpinAndBringsTheMusicBackAfterItsSevenSecondAnimation) {
    auto screen = openPaidRoom();
    tap(widget(*screen, "btnAutoSpin"));
    Result jackpot = threeLines();
    jackpot.isJackpot = true;
    jackpot.win = 500000;
    deliver(jackpot);
    advance(5.05);
    EXPECT_THAT(winFrames(*screen), Contains("imgJackpot.png"));
    EXPECT_FALSE(screen->session().autoSpin);
    EXPECT_EQ(dynamic_cast<engine::ui::Button&>(widget(*screen, "btnAutoSpin")).getNormalImage(),
              "btnAutoSpin.png");
    // Forgets the calls made so far, so that the last call examined below comes from the end of
    // the animation.
    sounds->clear();
    advance(7.14);  // 12.19 s
    EXPECT_TRUE(screen->session().spinning);
    advance(0.07);
    EXPECT_FALSE(screen->session().spinning);
    ASSERT_FALSE(sounds->calls().empty());
    EXPECT_EQ(sounds->calls().back().kind, engine::RecordingAudioBackend::Call::PlayMusic);
}

TEST_F(RodEvedTiming, FreeSpinsAndABonusShowBothBannersThenWaitForTheServersBonus) {
    // The banners take turns: free spins from 5.0 s, then the bonus, and nothing by 8.75 s. The
    // free spins do not start yet, because the bonus popup has to come and close first.
    auto screen = openPaidRoom();
    Result result = threeLines();
    result.freeSpins = 10;
    result.bonusMultiplier = 3;
    result.bonusPrize = 30000;
    spin(*screen, result);
    advance(5.05);
    EXPECT_THAT(winFrames(*screen), ElementsAre("imgFreespin.png"));
    advance(1.85);  // 6.9 s: the free-spin banner moved in, pulsed three times and went
    EXPECT_THAT(winFrames(*screen), ElementsAre("imgBonus.png"));
    advance(1.85);  // 8.75 s
    EXPECT_EQ(winLayerCount(*screen), 0);
    EXPECT_TRUE(widget(*screen, "btnSpin").isTouchEnabled()) << "idle while the server's bonus is awaited";

    g_lTotalBit = 1030000;
    notify(slottest::hubMessage("resultSpinBonus", "{\"SpinData\":{\"Balance\":1030000}}"));
    EXPECT_THAT(messageTexts(*screen), Contains("Bạn đã trúng giải Bonus x3 Bạn nhận được 30.000 KNB"));
    EXPECT_THAT(messageTexts(*screen), Contains("Chúc mừng"));
    // The popup stays for 5 s: still open at 4.99 s, gone at 5.01 s. The spin flag stays clear
    // until then, and the series starts with all 10 free spins left.
    advance(4.99);
    EXPECT_EQ(messageCount(*screen), 1);
    EXPECT_FALSE(screen->session().spinning);
    advance(0.02);
    EXPECT_EQ(messageCount(*screen), 0) << "the popup closed itself";
    EXPECT_EQ(label(*screen, "lblTotalStar"), "1.030.000");
    EXPECT_TRUE(screen->session().spinning) << "the free spins start when the popup closes";
    EXPECT_EQ(label(*screen, "lblTurnFree"), "Số lượt quay miễn phí: 10");
}

TEST_F(RodEvedTiming, ClosingTheBonusPopupByHandStopsItsCountdown) {
    auto screen = openPaidRoom();
    Result result = threeLines();
    result.bonusMultiplier = 2;
    result.bonusPrize = 2000;
    deliver(result);
    notify(slottest::hubMessage("resultSpinBonus", "{\"SpinData\":{\"Balance\":1002000}}"));
    advance(2.0);
    auto dialog = screen->getChildByTag(kTagDialog);
    ASSERT_NE(dialog, nullptr);
    tap(*std::dynamic_pointer_cast<engine::ui::Widget>(dialog->findDescendantByName("btnClose")));
    EXPECT_EQ(messageCount(*screen), 0);
    // The countdown starts at 5 and loses one a second, so 3 is left after 2 s.
    EXPECT_EQ(screen->session().bonusCountdown, 3);
    // Longer than the 3 s that were left: a countdown still running would have reached its end by
    // now.
    advance(4.0);
    EXPECT_EQ(screen->session().bonusCountdown, 3);
}

}  // namespace
