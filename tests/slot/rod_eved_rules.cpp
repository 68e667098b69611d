// The slot screen's rules: what a result sets, the payline panel, the order of hub messages, the
// balance events, the ways out and the try room's replies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ScreenHelpers.h"
#include "app/StoredKeys.h"
#include "engine/base/Diagnostics.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Image.h"
#include "net/SignalRClient.h"
#include "tests/slot/RodEvedTest.h"

namespace {

using slottest::hubMessage;
using slottest::Result;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::advance;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// Adds access to the payline panel, whose buttons are not among the screen's own widgets.
class RodEvedRules : public slottest::RodEvedTest {
protected:
    // The panel has to exist, so "btnLineBet" must have been tapped on this screen before.
    engine::ui::Widget& toggle(const RodEvedLayer& screen, const std::string& name) {
        return *screen.getTableBetPanel()->getChildByNameRecursive(name);
    }
    // Closing commits the chosen lines. With none chosen the panel stays open and the old
    // selection stands.
    void closeTableBet(const RodEvedLayer& screen) { tap(toggle(screen, "btnClose")); }
};

// Two results in a row set the count to `before` and then to `after`. A higher count raises
// newFreeSpins, and a step from 1 to 0 raises lastFreeSpin. A drop from 2 to 0 is neither, so that
// spin is debited like a paid one: 70.000 - 100 = 69.900.
TEST_F(RodEvedRules, FreeSpinCountsRaiseTheirFlagsAndTheLastFreeSpinIsNotDebited) {
    struct Case {
        int before, after;
        bool newFreeSpins, lastFreeSpin;
        const char* balanceShown;  // the balance 70.000 less the stake of 100 while the reels roll
    } cases[] = {
        {0, 3, true, false, "69.900"},   // the first result debits; the second raises the count
        {3, 2, false, false, "70.000"},  // inside a series nothing is debited
        {3, 5, true, false, "70.000"},
        {1, 0, false, true, "70.000"},  // the last free spin costs nothing either
        {2, 0, false, false, "69.900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        // Set anew for each case, because the balance is a global that the case before has
        // changed.
        g_lTotalBit = 70000;
        auto screen = open(2);
        notify(hubMessage("joinGame", Result{.balance = 70000}.json()));
        deliver(Result{.balance = 70000, .freeSpins = c.before});
        deliver(Result{.balance = 70000, .freeSpins = c.after});
        EXPECT_EQ(screen->session().newFreeSpins, c.newFreeSpins);
        EXPECT_EQ(screen->session().lastFreeSpin, c.lastFreeSpin);
        EXPECT_EQ(screen->session().freeSpinsLeft, c.after);
        EXPECT_EQ(label(*screen, "lblTotalStar"), c.balanceShown);
        // Each case opens a screen of its own, so no counts or flags carry over from the last one.
        engine::Director::instance().popScene();
    }
}

// At 100 a line the limits are 50 x 100 = 5000 and 100 x 100 = 10000, both inclusive. The flags
// exclude one another: from 10000 on a win is super and no longer big, and a jackpot of 20000 is
// neither.
TEST_F(RodEvedRules, BigAndSuperWinsAreFiftyAndAHundredBetsPerLineButNeverAJackpot) {
    struct Case {
        int64_t win;
        bool jackpot, big, super;
    } cases[] = {
        {4999, false, false, false}, {5000, false, true, false},   {9999, false, true, false},
        {10000, false, false, true}, {250000, false, false, true}, {20000, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.win) + (c.jackpot ? " jackpot" : ""));
        auto screen = open(2);
        ASSERT_EQ(screen->session().betPerLine, 100);
        deliver(Result{.isJackpot = c.jackpot, .lines = {{1, {6, 7, 8}}}, .win = c.win});
        EXPECT_EQ(screen->session().jackpotHit, c.jackpot);
        EXPECT_EQ(screen->session().bigWin, c.big);
        EXPECT_EQ(screen->session().superWin, c.super);
        EXPECT_EQ(screen->session().winAmount, c.win);
        engine::Director::instance().popScene();
    }
}

// The first result has an amount of 200 bets and no lines, all of it from the bonus. The second
// wins 300, or 3 bets, and has to be judged by its own amount, with nothing left over from the
// first.
TEST_F(RodEvedRules, ABigAmountWithoutLinesDoesNotMakeTheNextSmallWinABigOne) {
    auto screen = open(2);
    deliver(Result{.win = 20000, .bonusMultiplier = 10, .bonusPrize = 20000});
    deliver(Result{.lines = {{1, {6, 7, 8}}}, .win = 300});
    EXPECT_FALSE(screen->session().superWin);
    EXPECT_FALSE(screen->session().bigWin);
}

TEST_F(RodEvedRules, AResultReadsItsCellsLinesAndBonusAndTheJackpotLabel) {
    auto screen = open(3);
    deliver(Result{.jackpot = 5123000,
                   .slots = {7, 7, 7, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6},
                   .lines = {{3, {11, 12, 13}}, {12, {6, 2, 8}}},
                   .win = 31000,
                   .bonusMultiplier = 5,
                   .bonusPrize = 25000});
    const SlotSession& session = screen->session();
    EXPECT_EQ(session.symbolIds[0], 7);
    EXPECT_EQ(session.symbolIds[14], 6);
    ASSERT_EQ(session.prizeLines.size(), 2u);
    EXPECT_EQ(session.prizeLines[1].LineID, 12);
    // The cells of a line keep the order in which the result lists them; they are not sorted.
    EXPECT_THAT(session.prizeLines[1].Items, ElementsAre(6, 2, 8));
    EXPECT_TRUE(session.bonusPending);
    EXPECT_EQ(session.bonusMultiplier, 5);
    EXPECT_EQ(session.bonusPrize, 25000);
    EXPECT_EQ(label(*screen, "lblFund"), "5.123.000");
    // A cell's picture is named after the room's prefix and the symbol: "r2" for room 3 and symbol
    // 7 give "r2_7.png".
    EXPECT_EQ(screen->getCellSprites()[0]->getDisplayFrameName(), "r2_7.png");
}

// Cell numbers in a result start at 1, so 3 means cells[2]. 16 and 99 are brought down to 15,
// which is cells[14], while 0 and -4 are skipped. A cell that takes part in the shown line is
// raised from order 1 to 2.
TEST_F(RodEvedRules, CellNumbersOutsideTheGridNeverReachAMissingCell) {
    auto screen = open(2);
    deliver(Result{.lines = {{1, {0, -4, 3, 16, 99}}}, .win = 300});
    advance(5.1);  // the first line shows its cells
    const auto& cells = screen->getCellSprites();
    EXPECT_EQ(cells[2]->getLocalZOrder(), 2);
    EXPECT_EQ(cells[14]->getLocalZOrder(), 2) << "a number above 15 counts as 15";
    EXPECT_EQ(cells[0]->getLocalZOrder(), 1) << "0 and below name no cell";
}

TEST_F(RodEvedRules, TheRoomFixesPrefixBetAndLinesAndTheTryRoomLocksItsButtons) {
    // Stored before the screens are opened. Rooms 2 to 4 take these three lines, while the try
    // room ignores them and plays 20: 20 x 10.000 = 200.000 against 3 x 100 = 300 in room 2.
    engine::StoredSettings::instance().setString(stored::kBetLines, "2,4,6");
    engine::StoredSettings::instance().setInt(stored::kTotalLine, 3);
    struct Case {
        int room;
        const char* prefix;
        const char* bet;
        const char* lines;
        int64_t totalBet;
    } cases[] = {
        {1, "rf", "10.000", "20", 200000},
        {2, "r1", "100", "3", 300},
        {3, "r2", "1.000", "3", 3000},
        {4, "r3", "10.000", "3", 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        auto screen = open(c.room);
        EXPECT_EQ(screen->session().roomPrefix, c.prefix);
        EXPECT_EQ(label(*screen, "lblBet"), c.bet);
        EXPECT_EQ(label(*screen, "lblLine"), c.lines);
        EXPECT_EQ(screen->session().totalBet, c.totalBet);
        const bool tryRoom = c.room == 1;
        EXPECT_EQ(widget(*screen, "btnLineBet").isTouchEnabled(), !tryRoom);
        EXPECT_EQ(widget(*screen, "btnAutoSpin").isTouchEnabled(), !tryRoom);
        EXPECT_EQ(widget(*screen, "btnAutoSpin").isBright(), !tryRoom);
        engine::Director::instance().popScene();
    }
}

TEST_F(RodEvedRules, NoStoredLinesPlaysLineOne) {
    auto screen = open(2);
    EXPECT_EQ(screen->session().selectedLines, "1");
    EXPECT_EQ(screen->session().totalBet, 100);
}

// ---- the payline panel -----------------------------------------------------------------------

TEST_F(RodEvedRules, LinesChosenInAnyOrderAreCommittedAscendingAndStored) {
    auto screen = open(2);
    tap(widget(*screen, "btnLineBet"));
    ASSERT_NE(screen->getTableBetPanel(), nullptr);
    // A line's button is opaque while the line is chosen and fully transparent while it is not.
    EXPECT_EQ(toggle(*screen, "btnL1").getOpacity(), 255) << "the stored selection shows";
    EXPECT_EQ(toggle(*screen, "btnL2").getOpacity(), 0);
    tap(toggle(*screen, "btnL1"));  // off
    // Touched in the order 3, 1, 20 and committed as "1,3,20". The order is that of the numbers;
    // sorted as text, 20 would come before 3.
    for (const char* name : {"btnL3", "btnL1", "btnL20"})
        tap(toggle(*screen, name));
    closeTableBet(*screen);
    EXPECT_FALSE(screen->getTableBetPanel()->isVisible());
    EXPECT_EQ(screen->session().selectedLines, "1,3,20");
    EXPECT_EQ(screen->session().lineCount, 3);
    EXPECT_EQ(screen->session().totalBet, 300);
    EXPECT_EQ(label(*screen, "lblLine"), "3");
    EXPECT_EQ(label(*screen, "lblMoneyBet"), "0") << "the total bet shows from the end of the next spin";
    // The commit also writes the selection and its count to the settings, from which the next
    // screen starts.
    auto& settings = engine::StoredSettings::instance();
    EXPECT_EQ(settings.getString(stored::kBetLines), "1,3,20");
    EXPECT_EQ(settings.getInt(stored::kTotalLine), 3);

    tap(widget(*screen, "btnLineBet"));
    EXPECT_EQ(toggle(*screen, "btnL20").getOpacity(), 255) << "opened again as it was left";
}

// Each quick button replaces the whole selection. The expected lists are built in ascending order,
// as a commit writes them.
TEST_F(RodEvedRules, QuickSelectionsPickEvenOddNoneOrAllLines) {
    std::string even, odd, all;
    for (int n = 1; n <= 20; ++n) {
        std::string& parity = n % 2 ? odd : even;
        VANTOR_NO_BOGUS_RESTRICT_BEGIN
        parity += (parity.empty() ? "" : ",") + std::to_string(n);
        all += (all.empty() ? "" : ",") + std::to_string(n);
        VANTOR_NO_BOGUS_RESTRICT_END
    }
    struct Case {
        const char* button;
        std::string committed;  // empty: nothing selected, the panel stays open
    } cases[] = {{"btnBetType1", even}, {"btnBetType2", odd}, {"btnBetType3", ""}, {"btnBetType4", all}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto screen = open(2);
        const std::string before = screen->session().selectedLines;
        tap(widget(*screen, "btnLineBet"));
        tap(toggle(*screen, c.button));
        closeTableBet(*screen);
        // For the button that clears the selection, closing does nothing: the panel is still
        // visible and the lines from before remain in play.
        EXPECT_EQ(screen->getTableBetPanel()->isVisible(), c.committed.empty());
        EXPECT_EQ(screen->session().selectedLines, c.committed.empty() ? before : c.committed);
        engine::Director::instance().popScene();
    }
}

TEST_F(RodEvedRules, AfterTheOddSelectionOneTouchSelectsAnEvenLine) {
    auto screen = open(2);
    tap(widget(*screen, "btnLineBet"));
    tap(toggle(*screen, "btnBetType2"));
    for (int n = 2; n <= 20; n += 2)
        EXPECT_EQ(toggle(*screen, "btnL" + std::to_string(n)).getOpacity(), 0) << n;
    tap(toggle(*screen, "btnL2"));
    EXPECT_EQ(toggle(*screen, "btnL2").getOpacity(), 255);
}

TEST_F(RodEvedRules, ThePrizeTableShowsTheRoomsPictureAndFollowsTheJackpot) {
    auto screen = open(3);
    // The jackpot changes before the table is first opened, so the table must take the current
    // amount when it opens and not wait for the next message.
    notify(hubMessage("UpdateJackPot", "5000001"));
    tap(widget(*screen, "btnBangThuong"));
    const auto& table = screen->getPrizeTablePanel();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(table->getChildByNameRecursive<engine::ui::Image>("imgTable")->getImageName(),
              "popup/imgPrizeR3.png");
    auto fund = table->getChildByNameRecursive<engine::ui::Text>("lblFund");
    EXPECT_EQ(fund->getString(), "5.000.001");
    notify(hubMessage("UpdateJackPot", "5000200"));
    EXPECT_EQ(fund->getString(), "5.000.200");
    tap(*table->getChildByNameRecursive("btnClose"));
    EXPECT_FALSE(table->isVisible());
    // The hidden table keeps its old amount, while the screen's own label goes on following the
    // jackpot.
    notify(hubMessage("UpdateJackPot", "5000300"));
    EXPECT_EQ(fund->getString(), "5.000.200") << "a hidden table is left alone";
    EXPECT_EQ(label(*screen, "lblFund"), "5.000.300");
}

// ---- hub messages ----------------------------------------------------------------------------

TEST_F(RodEvedRules, HubTextsAreHandledInOrderUntilOneEndsTheText) {
    // Two probes that leave separate traces: this one changes "lblFund", the other opens a dialog.
    // Which traces appear shows how far a text was handled.
    const std::string kJackpot = R"({"H":"gameHub","M":"UpdateJackPot","A":[777]})";
    const std::string kMessage = R"({"H":"gameHub","M":"message","A":["sau"]})";
    // The messages in "M" are handled one by one. An element that is no object, or whose own "M"
    // is no text, stops the rest but leaves the effect of those before it. "closed" and "error"
    // also end the text, as does a jackpot in the try room. A reply with "I" and "R" has no such
    // list: -10004 opens a dialog and 0 does nothing.
    struct Case {
        const char* name;
        int room;
        std::string text;
        const char* fund;  // "lblFund" afterwards; "0" untouched
        std::vector<std::string> dialogs;
    } cases[] = {
        {"both handled", 2, "{\"M\":[" + kJackpot + "," + kMessage + "]}", "777", {"sau"}},
        {"the try room's jackpot ends the text", 1, "{\"M\":[" + kJackpot + "," + kMessage + "]}", "0", {}},
        {"a non-object element stops", 2, "{\"M\":[" + kJackpot + ",5," + kMessage + "]}", "777", {}},
        {"an element without a method text stops", 2, "{\"M\":[{\"M\":3}," + kJackpot + "]}", "0", {}},
        {"a lost connection ends the text",
         2,
         "{\"M\":[{\"H\":\"gameHub\",\"M\":\"closed\",\"A\":[\"x\"]}," + kJackpot + "]}",
         "0",
         {RodEvedLayer::kDisconnected}},
        {"an error ends the text",
         2,
         "{\"M\":[{\"H\":\"gameHub\",\"M\":\"error\",\"A\":[\"x\"]}," + kJackpot + "]}",
         "0",
         {RodEvedLayer::kDisconnected}},
        {"a refused invocation", 2, R"({"I":"3","R":-10004})", "0", {RodEvedLayer::kServerUnreachable}},
        {"another reply", 2, R"({"I":"3","R":0})", "0", {}},
        {"opened is ignored",
         2,
         R"({"C":"","M":[{"H":"gameHub","M":"opened","A":["websocket opened"]}]})",
         "0",
         {}},
        {"not JSON", 2, "{\"M\":[", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(c.room);
        notify(c.text);
        EXPECT_EQ(label(*screen, "lblFund"), c.fund);
        std::vector<std::string> shown;
        // Collects just the three texts that a case can expect, so other texts on a dialog do not
        // disturb the comparison.
        for (const auto& text : messageTexts(*screen))
            if (text == "sau" || text == RodEvedLayer::kDisconnected ||
                text == RodEvedLayer::kServerUnreachable)
                shown.push_back(text);
        EXPECT_EQ(shown, c.dialogs);
        engine::Director::instance().popScene();
    }
}

TEST_F(RodEvedRules, ALostConnectionDropsTheHubAndItsDialogLeavesToTheFirstScreen) {
    // Never connected; it is there so that the test can see the screen drop the client.
    g_webSocketGame =
        std::make_shared<SignalRClient>("http://127.0.0.1:9/signalr/negotiate", "gameHub", "GameNotify");
    // The join is left unanswered on purpose, so the lost connection finds the waiting dialog
    // still open.
    auto screen = open(2);
    EXPECT_TRUE(isLoading(*screen)) << "waiting for the join";
    notify(R"({"C":"","M":[{"H":"gameHub","M":"closed","A":["websocket instance closed"]}]})");
    EXPECT_EQ(g_webSocketGame, nullptr);
    auto dialog = screen->getChildByTag(kTagDialog);
    ASSERT_NE(dialog, nullptr);
    advance(40.0);  // the join's waiting dialog in front goes by its own time-out
    ASSERT_FALSE(isLoading(*screen));
    tap(*std::dynamic_pointer_cast<engine::ui::Widget>(dialog->findDescendantByName("btnClose")));
    EXPECT_TRUE(g_bDisconnected);
    // One scene is left, the one the fixture runs, and the screen has taken its hub listener with
    // it.
    EXPECT_EQ(engine::Director::instance().sceneCount(), 1u);
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kGameNotify), 0u);
}

// Here "M" is the method's name itself and "A" stands beside it, without the list of messages used
// elsewhere. The result must be taken all the same, and it rolls the reels although no button was
// pressed.
TEST_F(RodEvedRules, AResultSpinAtTheTopOfTheTextRollsTheReels) {
    auto screen = open(2);
    notify("{\"M\":\"resultSpin\",\"A\":[" +
           Result{.slots = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}}.json() + "]}");
    EXPECT_EQ(screen->session().symbolIds[7], 3);
    EXPECT_EQ(effectCount("sound/spin_reel.mp3"), 1);
}

// A paid spin that brings no result: the hub refuses it (its reply carries the spin's number and a
// negative "R", or an "E"), or nothing comes at all. Replies to the other invocations change
// nothing. The hub client is not connected: it numbers the invocations all the same.
class RodEvedSpinWithoutResult : public RodEvedRules {
protected:
    void SetUp() override {
        RodEvedRules::SetUp();
        // The same number as "AccountID" in the reply below. The portal's balance of 4321 differs
        // from the amounts the tests set, so the label shows whether it was really fetched.
        g_nMyAccountId = 12;
        g_rpDocumentInfo.Parse(R"({"accInfo":"/api/Account/GetAccountInfo"})");
        server.route("/api/Account/GetAccountInfo", [](const RecordedRequest&) {
            return CannedResponse::text(200, R"({"AccountID":12,"UserName":"an","TotalBit":4321})");
        });
        // Comes before a screen is opened, as the screen's join takes the client's first number.
        newHub();
    }

    // A client numbering its invocations from 0 again.
    static void newHub() {
        g_webSocketGame =
            std::make_shared<SignalRClient>("http://127.0.0.1:9/signalr/negotiate", "gameHub", "GameNotify");
    }
};

// Invocation "1" is the spin, so a refusal numbered "0" or "7" must leave it waiting. The number
// and the code are accepted as text or as a number. Cases that wait 0 s must end on the reply
// alone; 14.9 s and 15 s lie on either side of the time limit.
TEST_F(RodEvedSpinWithoutResult, EndsOnlyOnTheSpinsOwnRefusalOrAfterFifteenSeconds) {
    struct Case {
        const char* name;
        const char* button;
        std::string reply;  // empty: none
        double waited;
        bool ended;
        const char* message;  // the dialog that says why; null: none
    } cases[] = {
        {"short of balance", "btnSpin", R"({"I":"1","R":-10001})", 0, true, RodEvedLayer::kInsufficient},
        {"lines refused", "btnSpin", R"({"I":"1","R":-10002})", 0, true, RodEvedLayer::kSpinRefused},
        {"numbered as a number", "btnSpin", R"({"I":1,"R":"-10002"})", 0, true, RodEvedLayer::kSpinRefused},
        {"failed", "btnSpin", R"({"I":"1","E":"Lỗi máy chủ."})", 0, true, RodEvedLayer::kSpinRefused},
        {"in auto spin", "btnAutoSpin", R"({"I":"1","R":-10001})", 0, true, RodEvedLayer::kInsufficient},
        {"the join's refusal", "btnSpin", R"({"I":"0","R":-10002})", 0, false, nullptr},
        {"another call's refusal", "btnSpin", R"({"I":"7","R":-10001})", 0, false, nullptr},
        {"the spin accepted, its result to come", "btnSpin", R"({"I":"1","R":1})", 14.9, false, nullptr},
        {"no reply for fifteen seconds", "btnSpin", "", 15, true, RodEvedLayer::kSpinUnanswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for each case, since a case that ends the spin replaces the balance with the
        // portal's 4321. It must cover the stake, or the tap would send no spin.
        g_lTotalBit = 1000000;
        // Starts the numbering again, so that the replies can name the spin as "1" in each case.
        newHub();
        auto screen = open(2);  // "PlayGame" is invocation 0
        // Answers the join, which takes the waiting dialog away before the spin.
        notify(hubMessage("joinGame", Result{}.json()));
        tap(widget(*screen, c.button));  // "Spin" is invocation 1
        ASSERT_TRUE(screen->session().spinning);
        if (!c.reply.empty()) notify(c.reply);
        advance(c.waited);
        EXPECT_EQ(screen->session().spinning, !c.ended);
        // The buttons for spinning and for choosing lines are locked for as long as the spin is
        // open.
        EXPECT_EQ(widget(*screen, "btnSpin").isTouchEnabled(), c.ended);
        EXPECT_EQ(widget(*screen, "btnLineBet").isTouchEnabled(), c.ended);
        if (c.ended) {
            EXPECT_FALSE(screen->session().autoSpin);
            EXPECT_TRUE(widget(*screen, "btnAutoSpin").isTouchEnabled());
            EXPECT_EQ(messageCount(*screen), 1);
            EXPECT_THAT(messageTexts(*screen), Contains(c.message));
            // The balance is fetched with a request of its own, so the label is right only after
            // that reply.
            waitForReplies();
            EXPECT_EQ(label(*screen, "lblTotalStar"), "4.321") << "the balance the portal holds";
            // With the dialog gone the way back is tried, which a spin still held as open would
            // block.
            screen->removeChildByTag(kTagDialog);
            const size_t scenes = engine::Director::instance().sceneCount();
            tap(widget(*screen, "btnBack"));
            EXPECT_EQ(engine::Director::instance().sceneCount(), scenes - 1);
        } else {
            EXPECT_EQ(messageCount(*screen), 0);
            // The spin is still open here and the back button would be ignored, so the scene is
            // taken off directly.
            engine::Director::instance().popScene();
        }
    }
}

TEST_F(RodEvedSpinWithoutResult, AResultInTimeEndsTheWaitAndAGiveUpOnceHasNoSecond) {
    auto screen = open(2);
    notify(hubMessage("joinGame", Result{}.json()));
    tap(widget(*screen, "btnSpin"));
    advance(1);
    deliver(Result{});
    // 1 + 20 s is well past the limit of fifteen seconds. A wait that the result had not ended
    // would show its dialog by now.
    advance(20);
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_EQ(messageCount(*screen), 0) << "the spin had its result";

    tap(widget(*screen, "btnSpin"));
    advance(15);
    // The join was "0" and the first spin "1", so "2" is the spin just given up. Its late refusal
    // must not open a second dialog or replace the first reason.
    notify(R"({"I":"2","R":-10002})");  // the refusal after the screen gave the spin up
    advance(15);
    EXPECT_EQ(messageCount(*screen), 1);
    EXPECT_THAT(messageTexts(*screen), Contains(RodEvedLayer::kSpinUnanswered));
}

// What the hub says when the session ends: the first reason is the one dialog, over no waiting
// dialog (nothing it waited for will come), and a spin waiting for its result stops waiting.
TEST_F(RodEvedSpinWithoutResult, TheEndOfTheHubSessionShowsOneDialogOverNoOtherDim) {
    // The hub gives its reason in a message and then closes. The close must neither cover that
    // reason nor add to it.
    const std::string kMessage =
        hubMessage("message", R"("Tài khoản của bạn đã đăng nhập trên thiết bị khác.")");
    const std::string kClosed = R"({"C":"","M":[{"H":"gameHub","M":"closed","A":["x"]}]})";
    // The cases differ in what was being waited for and in which reason comes first. The shown
    // text is that of the first entry in `texts`.
    struct Case {
        const char* name;
        bool spinning;  // a spin waits for its result; otherwise the join does
        std::vector<std::string> texts;
        const char* shown;
    } cases[] = {
        {"message then closed",
         false,
         {kMessage, kClosed},
         "Tài khoản của bạn đã đăng nhập trên thiết bị khác."},
        {"message then closed mid-spin",
         true,
         {kMessage, kClosed},
         "Tài khoản của bạn đã đăng nhập trên thiết bị khác."},
        {"closed alone", false, {kClosed}, RodEvedLayer::kDisconnected},
        {"refused then closed",
         false,
         {R"({"I":"0","R":-10004})", kClosed},
         RodEvedLayer::kServerUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(2);
        if (c.spinning) {
            // The join has to be answered first, so that the spin is the one thing still waiting.
            notify(hubMessage("joinGame", Result{}.json()));
            tap(widget(*screen, "btnSpin"));
        }
        for (const auto& text : c.texts)
            notify(text);
        // Runs past the spin's limit of fifteen seconds: a wait still active would add its own
        // dialog and a second dim layer.
        advance(20);
        EXPECT_EQ(dimLayers(*engine::Director::instance().runningScene()), 1);
        EXPECT_EQ(messageCount(*screen), 1);
        EXPECT_THAT(messageTexts(*screen), Contains(c.shown));
        engine::Director::instance().popScene();
        // The closed connection made the screen drop the client. The next case needs a new one
        // before it opens its screen, or its join would not be number "0".
        newHub();
    }
}

// ---- balances and ways out -------------------------------------------------------------------

TEST_F(RodEvedRules, OnlyABalanceChangeOfTheFirstCurrencyReplacesTheBalance) {
    g_nMyAccountId = 12;
    g_bNewVersion = true;
    struct Case {
        const char* text;
        int64_t balance;
        const char* shown;
    } cases[] = {
        {R"({"Balance":123456, "Type":1})", 123456, "123.456"},
        {R"({"Balance":123456, "Type":2})", 1000000, "1.000.000"},
        {"Balance", 1000000, "1.000.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_lTotalBit = 1000000;
        auto screen = open(2);
        notify(hubMessage("joinGame", Result{}.json()));
        engine::EventDispatcher::instance().dispatchCustomEvent(events::kOnBalanceChange, c.text);
        EXPECT_EQ(g_lTotalBit, c.balance);
        EXPECT_EQ(label(*screen, "lblTotalStar"), c.shown);
        engine::Director::instance().popScene();
    }
}

TEST_F(RodEvedRules, BackIsIgnoredDuringASpinAndLeavesWithItsListenersAfterIt) {
    auto screen = open(2);
    const size_t scenes = engine::Director::instance().sceneCount();
    tap(widget(*screen, "btnSpin"));
    // The spin has no result yet, so the tap must not change the number of scenes.
    tap(widget(*screen, "btnBack"));
    EXPECT_EQ(engine::Director::instance().sceneCount(), scenes);
    deliver(Result{});
    // Long enough for the reels to stop after the result; from then on the back button works.
    advance(3.6);
    tap(widget(*screen, "btnBack"));
    EXPECT_EQ(engine::Director::instance().sceneCount(), scenes - 1);
    EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kGameNotify), 0u);
}

// The lobby under the slot screen follows the mini games' balance too: leaving takes back only
// the slot screen's own listeners, whichever way out is taken.
TEST_F(RodEvedRules, EveryWayOutLeavesTheOtherScreensListenersInPlace) {
    g_nMyAccountId = 12;
    g_bNewVersion = true;
    // Stands for the screen below. Its listeners are tied to the node by a weak pointer, so they
    // belong to it and not to the slot screen.
    auto lobby = engine::Node::create();
    scene->addChild(lobby);
    std::vector<std::string> heard;
    for (const char* name : {events::kOnBalanceChange, events::kGameNotify}) {
        engine::EventDispatcher::instance().addCustomEventListener(
            name, [&heard, name](const engine::CustomEvent&) { heard.push_back(name); },
            lobby->weak_from_this());
    }
    struct Case {
        const char* name;
        std::function<void(RodEvedLayer&)> leave;
    } cases[] = {
        {"back", [](RodEvedLayer& screen) { tap(widget(screen, "btnBack")); }},
        {"the lost hub's dialog", [](RodEvedLayer& screen) { screen.loginOnDiviceOther(); }},
        {"the try room's dialog", [](RodEvedLayer& screen) { screen.backHome(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(2);
        // Two listeners, the lobby's and the slot screen's, so the test starts with something that
        // the way out has to remove.
        ASSERT_EQ(engine::EventDispatcher::instance().listenerCount(events::kOnBalanceChange), 2u);
        c.leave(*screen);
        ASSERT_EQ(engine::Director::instance().sceneCount(), 1u);
        // The shared pointer keeps the screen alive after it has left, so its label can still be
        // read and compared.
        const std::string shown = label(*screen, "lblTotalStar");
        // Drops what was heard while leaving, so that the two events below are the whole list.
        heard.clear();
        engine::EventDispatcher::instance().dispatchCustomEvent(events::kOnBalanceChange,
                                                                R"({"Balance":5, "Type":1})");
        engine::EventDispatcher::instance().dispatchCustomEvent(events::kGameNotify, "{}");
        EXPECT_EQ(heard, (std::vector<std::string>{events::kOnBalanceChange, events::kGameNotify}));
        EXPECT_EQ(label(*screen, "lblTotalStar"), shown) << "the slot screen no longer listens";
    }
}

TEST_F(RodEvedRules, AShortBalanceOffersTopUpInsteadOfASpinWhicheverButtonIsPressed) {
    g_bNewVersion = true;
    for (const char* button : {"btnSpin", "btnAutoSpin"}) {
        SCOPED_TRACE(button);
        g_lTotalBit = 99;
        auto screen = open(2);
        tap(widget(*screen, button));
        EXPECT_FALSE(screen->session().spinning);
        EXPECT_FALSE(screen->session().autoSpin);
        EXPECT_THAT(messageTexts(*screen), Contains(RodEvedLayer::kInsufficient));
        auto dialog = screen->getChildByTag(kTagDialog);
        tap(*std::dynamic_pointer_cast<engine::ui::Widget>(dialog->findDescendantByName("btnOK")));
        EXPECT_EQ(messageCount(*screen), 0) << "OK goes to the top-up";
        // Going to the top-up makes the screen listen for the payment. The listener serves once:
        // after the event it is gone, so several top-ups do not pile up listeners.
        EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventPayment), 1u);
        // The payment event carries no amount here. The screen shows what the global holds when
        // the event arrives.
        g_lTotalBit = 50000;
        engine::EventDispatcher::instance().dispatchCustomEvent(events::kEventPayment, "");
        EXPECT_EQ(label(*screen, "lblTotalStar"), "50.000");
        EXPECT_EQ(engine::EventDispatcher::instance().listenerCount(events::kEventPayment), 0u);
        engine::Director::instance().popScene();
    }
}

TEST_F(RodEvedRules, AutoSpinStopsBeforeASpinTheBalanceCannotPayAndTheScreenCanBeLeft) {
    auto screen = open(2);
    tap(widget(*screen, "btnAutoSpin"));
    // Both the global and the result are set to 60, less than the stake of 100, so the next
    // automatic spin cannot be paid whichever of the two is read.
    g_lTotalBit = 60;
    deliver(Result{.balance = 60});
    // The roll ends within this time, and that is when auto spin would start the next spin. It has
    // to stop instead and unlock the buttons.
    advance(3.6);
    EXPECT_FALSE(screen->session().autoSpin);
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_THAT(messageTexts(*screen), Contains(RodEvedLayer::kInsufficient));
    EXPECT_TRUE(widget(*screen, "btnSpin").isTouchEnabled());
    EXPECT_TRUE(widget(*screen, "btnLineBet").isTouchEnabled());
    screen->removeChildByTag(kTagDialog);
    const size_t scenes = engine::Director::instance().sceneCount();
    tap(widget(*screen, "btnBack"));
    EXPECT_EQ(engine::Director::instance().sceneCount(), scenes - 1);
}

// ---- the try room over HTTP ------------------------------------------------------------------

class RodEvedTryRoom : public slottest::RodEvedTest {
protected:
    void SetUp() override {
        RodEvedTest::SetUp();
        // The handlers read the members when a request comes in, so a test can change a reply at
        // any time before the request that is to get it.
        server.route(RodEvedLayer::kJoinPath, [this](const RecordedRequest&) { return joinReply; });
        server.route(RodEvedLayer::kSpinPath, [this](const RecordedRequest&) { return spinReply; });
    }

    CannedResponse joinReply = CannedResponse::text(200, Result{.balance = 10000000}.json());
    // The balance after one lost spin: 10.000.000 less 20 x 10.000.
    CannedResponse spinReply = CannedResponse::text(200, Result{.balance = 9800000}.json());
};

TEST_F(RodEvedTryRoom, JoinsAndSpinsWithTheStateTextOfTheLastReply) {
    auto screen = open(1);
    EXPECT_TRUE(isLoading(*screen));
    waitForReplies();
    EXPECT_FALSE(isLoading(*screen));
    // The whole body of the reply is kept as the state text and sent back unchanged with the next
    // spin.
    EXPECT_EQ(g_strPlayerFree, joinReply.body);
    EXPECT_EQ(label(*screen, "lblTotalStar"), "10.000.000");
    tap(widget(*screen, "btnSpin"));
    waitForReplies();
    ASSERT_EQ(requestsTo(RodEvedLayer::kSpinPath).size(), 1u);
    EXPECT_EQ(requestsTo(RodEvedLayer::kSpinPath)[0].body, joinReply.body);
    EXPECT_EQ(label(*screen, "lblTotalStar"), "9.800.000") << "10.000.000 less the stake of 200.000";
    advance(3.6);
    // The amount stays the same after the roll: the stake was already taken, and the reply's
    // balance includes it, so it must not be taken twice.
    EXPECT_EQ(label(*screen, "lblTotalStar"), "9.800.000");
    EXPECT_TRUE(widget(*screen, "btnSpin").isTouchEnabled());
    tap(widget(*screen, "btnSpin"));
    waitForReplies();
    // The second spin carries the first spin's reply and no longer the join's.
    EXPECT_EQ(requestsTo(RodEvedLayer::kSpinPath)[1].body, spinReply.body);
}

TEST_F(RodEvedTryRoom, ASpinWithoutStateJoinsAgainInsteadOfHanging) {
    // A failed join leaves no state text, and without one a spin has nothing to send.
    joinReply = CannedResponse::text(503, "Hệ thống đang bận, vui lòng thử lại.");
    auto screen = open(1);
    waitForReplies();
    removeLoading(*screen);  // it goes by its own time-out
    ASSERT_EQ(g_strPlayerFree, "");
    joinReply = CannedResponse::text(200, Result{.balance = 10000000}.json());
    // The tap sends a second join in place of the spin. The screen stays idle, so the player has
    // to press again once the state is there.
    tap(widget(*screen, "btnSpin"));
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_TRUE(widget(*screen, "btnSpin").isTouchEnabled());
    waitForReplies();
    EXPECT_EQ(requestsTo(RodEvedLayer::kJoinPath).size(), 2u);
    EXPECT_TRUE(requestsTo(RodEvedLayer::kSpinPath).empty());
    EXPECT_EQ(g_strPlayerFree, joinReply.body);
    EXPECT_FALSE(isLoading(*screen));
}

TEST_F(RodEvedTryRoom, ARefusedSpinEndsTheSpinSilently) {
    // A refusal with an error status ends the spin without a dialog and keeps the old state text,
    // so a later spin starts from the last good reply.
    spinReply = CannedResponse::text(402, "Số dư chơi thử đã hết.");
    auto screen = open(1);
    waitForReplies();
    tap(widget(*screen, "btnSpin"));
    waitForReplies();
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_TRUE(widget(*screen, "btnSpin").isTouchEnabled());
    EXPECT_EQ(messageCount(*screen), 0);
    EXPECT_EQ(g_strPlayerFree, joinReply.body) << "the state of the last good reply stays";
}

TEST_F(RodEvedTryRoom, AnEmptyReplyShowsTheLostConnectionAndItsCloseReturns) {
    // A status of 200 with no body is treated differently from a refusal: it counts as a lost
    // connection and opens the dialog.
    spinReply = CannedResponse::text(200, "");
    auto screen = open(1);
    waitForReplies();
    tap(widget(*screen, "btnSpin"));
    waitForReplies();
    EXPECT_FALSE(screen->session().spinning);
    EXPECT_THAT(messageTexts(*screen), Contains(RodEvedLayer::kDisconnected));
    const size_t scenes = engine::Director::instance().sceneCount();
    auto dialog = screen->getChildByTag(kTagDialog);
    tap(*std::dynamic_pointer_cast<engine::ui::Widget>(dialog->findDescendantByName("btnClose")));
    // Closing the dialog takes off one scene, the slot screen, and goes back to the one below it.
    EXPECT_EQ(engine::Director::instance().sceneCount(), scenes - 1);
}

}  // namespace
