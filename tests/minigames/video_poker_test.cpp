// The mini poker slot headless, its messages handed in as the connection delivers them: the card
// windows, currencies and rooms, locked choices, the spin's answers, the hand and its roll, the hand
// names, the win, auto spin in virtual time, the refused close, the connection's state.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/ScreenHelpers.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Panel.h"
#include "minigames/VideoPokerMini.h"
#include "tests/minigames/MiniGameTest.h"

namespace {

using engine::Color3B;
using minigametest::colourOf;
using minigametest::deliver;
using minigametest::textOf;

// The tint of a currency or room button that is not chosen; the chosen one is white.
constexpr Color3B kGrey{104, 104, 104};
// The colour of the jackpot, hand name and win amount while Bit is played; with Bac they are
// white.
constexpr Color3B kYellow{225, 221, 87};
// One frame at 60 a second. The timing checks stop one frame short of a deadline, see that nothing
// happened, then step over it.
constexpr double kFrame = 1.0 / 60.0;
// The whole roll: the last window stops after 0.5 + 4 x 0.2 s.
constexpr double kRoll = 1.3;

// A frame of the poker's hub. `args` goes in as raw JSON, so a string argument must bring its own
// quotes and an empty text means no argument.
std::string poker(const std::string& method, const std::string& args) {
    return minigametest::invocation(method, args, "miniPokerHub");
}

// The dealt hand as the hub sends it.
std::string hand(const std::array<int, 5>& cards, int type, int prize, long long account = 7,
                 long long balance = 5000, int status = 0) {
    // Builds the fields CardID1 to CardID5, each ending in a comma, because CardTypeID is written
    // right after them in the same object.
    std::string dealt;
    for (int i = 0; i < 5; ++i)
        dealt += "\"CardID" + std::to_string(i + 1) + "\":" + std::to_string(cards[i]) + ",";
    // The spin's number is always 321 and the pool always 9, so a test can expect "@321" in the
    // label. The default account, 7, is the player's own; a status other than 0 turns the hand
    // into a refusal.
    return poker("resultSpinPokerSlot", "{\"ResponseStatus\":" + std::to_string(status) +
                                            ",\"AccountID\":" + std::to_string(account) +
                                            ",\"BetType\":1,\"PrizeValue\":" + std::to_string(prize) +
                                            ",\"Balance\":" + std::to_string(balance) +
                                            ",\"SpinID\":321,\"Jackpot\":9,\"Cards\":[{" + dealt +
                                            "\"CardTypeID\":" + std::to_string(type) + "}]}");
}

// The reply to a spin request, with `value` placed as raw JSON. A negative number refuses the spin
// and a positive one accepts it; "null" is no number and leaves the spin waiting.
void answer(const std::string& value) {
    deliver(R"({"I":"1","R":)" + value + "}");
}

// Opens the game from its launcher and leaves it waiting for its connection. A test calls open()
// before it plays; from then on it hands in the replies and hub messages itself and moves the
// clock, so nothing arrives or rolls unasked.
class VideoPokerTest : public minigametest::MiniGameScreenTest {
protected:
    void SetUp() override {
        MiniGameScreenTest::SetUp();
        launcher = openLauncher();
        launcher->setShowGame("btnMiniPoker");
        waitForReplies();
        game = std::dynamic_pointer_cast<VideoPokerMini>(launcher->getChildByName("VIDEO_POKER_MINI"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use `game`
        // without checking it again.
        ASSERT_NE(game, nullptr);
    }

    std::string text(const std::string& name) const { return textOf(*game, name); }
    engine::ui::Widget& part(const std::string& name) const { return widget(*game, name); }

    // Hands in the message that the connection opened, which clears the entering message and makes
    // the choices touchable.
    void open() { deliver(poker("opened", "")); }
    // True when the seven choices are all touchable. This is not the opposite of
    // choicesDisabled(): with some on and some off both return false, so a half-done switch fails
    // whichever is expected. The spin button is left out because auto spin keeps it off while the
    // choices are on.
    bool choicesEnabled() const {
        for (const char* name :
             {"btnSao", "btnDa", "btnRoom1", "btnRoom2", "btnRoom3", "btnRank", "btnHistory"})
            if (!part(name).isTouchEnabled()) return false;
        return true;
    }
    // True when none of the seven can be touched; a single one left on makes it false.
    bool choicesDisabled() const {
        for (const char* name :
             {"btnSao", "btnDa", "btnRoom1", "btnRoom2", "btnRoom3", "btnRank", "btnHistory"})
            if (part(name).isTouchEnabled()) return false;
        return true;
    }
    // The tap toggles the box, so auto spin must be off before the call. The assertion leaves only
    // this helper on failure, not the test that called it.
    void autoSpin() {
        tap(part("autoSpin"));
        ASSERT_TRUE(game->isAutoSpin());
    }
    // A spin tapped, answered, dealt `cards` and rolled to its end.
    void play(const std::array<int, 5>& cards, int type, int prize) {
        // The spin button must be touchable here: the roll before has to be over and auto spin
        // off. The steps keep the order of the real exchange, the answer first and the hand after
        // it.
        tap(part("btnSpin"));
        ASSERT_TRUE(game->isSpinning());
        answer("12");
        deliver(hand(cards, type, prize));
        testsupport::advance(kRoll);
    }
    // The card that window `window` rolls onto, found by its tag, or null when no hand was dealt
    // to it. The tests use the null to show that no roll began.
    std::shared_ptr<engine::Sprite> dealt(int window) const {
        return std::dynamic_pointer_cast<engine::Sprite>(
            part("panelCard_" + std::to_string(window)).getChildByTag(VideoPokerMini::kTagDealt + window));
    }

    std::shared_ptr<MiniGames> launcher;
    std::shared_ptr<VideoPokerMini> game;
};

// Follows the connection from waiting to open to lost. The open message is handed in without a
// real connection behind it, so the choices come on while the lists still have nothing to ask.
TEST_F(VideoPokerTest, ItOpensWithItsWindowsDealtAndWaitsForItsConnection) {
    EXPECT_EQ(text("lblMsg"), "Đang vào game...");
    EXPECT_EQ(colourOf(*game, "lblMsg"), (Color3B{255, 0, 0}));
    EXPECT_TRUE(choicesDisabled());
    EXPECT_FALSE(part("btnHelp").isVisible());
    EXPECT_FALSE(part("panelWin").isVisible());
    EXPECT_EQ(text("lblJackPot"), "");
    EXPECT_EQ(text("lblSpinID"), "");
    EXPECT_EQ(requestsTo("/minigame/negotiate").size(), 1u);
    EXPECT_EQ(game->getCurrency(), BIT);
    EXPECT_EQ(game->getRoom(), 1);
    // Each window: no background, anchored at its middle, one card of the sheet in its middle.
    // Column 0 of rows 0 to 3, then column 1 of row 0.
    const std::array<engine::Vec2, 5> cells = {engine::Vec2(0, 0), engine::Vec2(0, 125), engine::Vec2(0, 250),
                                               engine::Vec2(0, 375), engine::Vec2(91, 0)};
    for (int i = 0; i < 5; ++i) {
        auto& window = dynamic_cast<engine::ui::Panel&>(part("panelCard_" + std::to_string(i)));
        EXPECT_EQ(window.getBackgroundImage(), "");
        EXPECT_EQ(window.getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        ASSERT_EQ(window.getChildren().size(), 1u);
        auto card = std::dynamic_pointer_cast<engine::Sprite>(window.getChildren()[0]);
        ASSERT_NE(card, nullptr);
        // The middle of a 91 by 125 card.
        EXPECT_EQ(card->getPosition(), engine::Vec2(45.5f, 62.5f));
        // A cell's origin is 91 times its column and 125 times its row: window 3 shows column 0,
        // row 3, at (0, 375), and window 4 starts column 1 at (91, 0).
        EXPECT_EQ(card->getTextureRect().origin, cells[i]) << i;
        EXPECT_EQ(card->getTextureRect().size, engine::Size(91, 125));
    }

    open();
    EXPECT_EQ(text("lblMsg"), "");
    EXPECT_TRUE(choicesEnabled());
    EXPECT_EQ(part("btnSao").getColor(), Color3B::white());
    EXPECT_EQ(part("btnDa").getColor(), kGrey);
    EXPECT_EQ(part("btnRoom1").getColor(), Color3B::white());
    EXPECT_EQ(part("btnRoom2").getColor(), kGrey);

    // The panel drags, two thirds of it at most off the screen.
    auto& panel = part("panelGame");
    const engine::Vec2 start = panel.getPosition();
    // Pulled much farther left than the panel may go, so the position checked next is the limit
    // and not the distance dragged. The drag has no vertical part, so y must stay.
    minigametest::drag(panel.convertToWorldSpace(engine::Vec2(20, 20)), engine::Vec2(-2000, 0));
    EXPECT_FLOAT_EQ(panel.getPosition().x, -panel.getContentSize().width * 2 / 3);
    EXPECT_FLOAT_EQ(panel.getPosition().y, start.y);

    // The lists ask for nothing while the connection is not open: no waiting dialog.
    for (const char* list : {"btnRank", "btnHistory"}) {
        tap(part(list));
        EXPECT_EQ(game->getChildByTag(kTagLoading), nullptr) << list;
    }

    deliver(poker("closed", R"("websocket instance closed")"));
    EXPECT_EQ(text("lblMsg"), "Mất kết nối, đang kết nối lại...");
    EXPECT_TRUE(choicesDisabled());
    // A second more than an ordinary message takes to fade, so a lost-connection message that
    // faded like the others would be gone by now.
    testsupport::advance(VideoPokerMini::kMessageFadeSeconds + 1);
    EXPECT_EQ(part("lblMsg").getOpacity(), 255) << "it stays";
    EXPECT_TRUE(sounds->effects().empty()) << "the game plays no sounds";
}

TEST_F(VideoPokerTest, CurrenciesAndRoomsRetitleAndColourTheirButtonsAndTheJackpot) {
    open();
    struct Case {
        const char* tap;
        int currency;
        int room;
        std::vector<std::string> titles;
        Color3B amounts;  // the jackpot, the hand name and the win amount
    };
    // The rows run on one game, each from the state the row before left, so their order matters.
    // Room 3 is chosen in Bac before the tap on Bit, which shows that a change of currency goes
    // back to room 1.
    const Case cases[] = {
        {"btnDa", BAC, 1, {"1K", "10K", "100K"}, Color3B::white()},
        {"btnRoom3", BAC, 3, {"1K", "10K", "100K"}, Color3B::white()},
        {"btnSao", BIT, 1, {"100", "1K", "10K"}, kYellow},
        {"btnRoom2", BIT, 2, {"100", "1K", "10K"}, kYellow},
    };
    for (const Case& c : cases) {
        tap(part(c.tap));
        EXPECT_EQ(game->getCurrency(), c.currency) << c.tap;
        EXPECT_EQ(game->getRoom(), c.room) << c.tap;
        for (int i = 0; i < 3; ++i) {
            auto& room = dynamic_cast<engine::ui::Button&>(part("btnRoom" + std::to_string(i + 1)));
            EXPECT_EQ(room.getTitleText(), c.titles[i]) << c.tap << " " << i;
            // Room i + 1 is white only if it is the chosen one, so the button left behind must
            // turn grey again.
            EXPECT_EQ(room.getColor(), i + 1 == c.room ? Color3B::white() : kGrey) << c.tap << " " << i;
        }
        EXPECT_EQ(part("btnSao").getColor(), c.currency == BIT ? Color3B::white() : kGrey);
        EXPECT_EQ(part("btnDa").getColor(), c.currency == BAC ? Color3B::white() : kGrey);
        EXPECT_EQ(colourOf(*game, "lblMoneyWin"), c.amounts);
        EXPECT_EQ(colourOf(*game, "lblCardsWin"), c.amounts);
        deliver(poker("jackpotPokerSlot", R"({"Jackpot":1234567,"BetType":1,"RoomID":1})"));
        EXPECT_EQ(text("lblJackPot"), "1.234.567");
        EXPECT_EQ(colourOf(*game, "lblJackPot"), c.amounts);
        EXPECT_EQ(game->getJackpot(), 1234567);
    }
}

// Two locks are told apart. On auto spin between spins the buttons still take a tap but only show
// the message; during a spin they are not touchable at all, and their handlers refuse as well.
TEST_F(VideoPokerTest, WhileSpinningOrOnAutoSpinTheChoicesOnlySayToStop) {
    open();
    // The message, its accents as combining marks after their letters, byte for byte.
    const std::string locked =
        "Pha\xcc\x89i du\xcc\x9b\xcc\x80ng quay \xc4\x91"
        "e\xcc\x82\xcc\x89 thu\xcc\x9b\xcc\xa3"
        "c hie\xcc\xa3\xcc\x82n";
    autoSpin();
    // The button of the currency already in play is tapped too: the lock is checked even where the
    // choice would change nothing.
    for (const char* name : {"btnRoom2", "btnDa", "btnSao"}) {
        tap(part(name));
        EXPECT_EQ(text("lblMsg"), locked) << name;
        EXPECT_EQ(game->getRoom(), 1);
        EXPECT_EQ(game->getCurrency(), BIT);
    }
    // It fades out over 5 s.
    testsupport::advance(VideoPokerMini::kMessageFadeSeconds / 2);
    // Half way through the fade the message is neither full nor gone, so it fades gradually
    // instead of vanishing at the end.
    EXPECT_GT(part("lblMsg").getOpacity(), 0);
    EXPECT_LT(part("lblMsg").getOpacity(), 255);
    testsupport::advance(VideoPokerMini::kMessageFadeSeconds / 2);
    EXPECT_EQ(part("lblMsg").getOpacity(), 0);

    // The close is refused while auto spin is on, and works once it is off.
    tap(part("btnClose"));
    EXPECT_EQ(text("lblMsg"), "Vui lòng dừng chơi để thoát game!");
    // The label had faded to 0 just before; a new message has to bring it back to full opacity or
    // it would be set but not seen.
    EXPECT_EQ(part("lblMsg").getOpacity(), 255);
    EXPECT_EQ(launcher->getChildByName("VIDEO_POKER_MINI"), game);
    tap(part("autoSpin"));
    EXPECT_FALSE(game->isAutoSpin());
    EXPECT_FALSE(game->isSpinning()) << "the box spins nothing by itself";

    // While a spin is under way the choices are not touchable, and its tap says so.
    tap(part("btnSpin"));
    EXPECT_TRUE(game->isSpinning());
    EXPECT_TRUE(choicesDisabled());
    EXPECT_FALSE(part("btnSpin").isTouchEnabled());
    // Called directly because a tap cannot reach a button that is not touchable; the handler must
    // refuse by itself.
    game->touchRoom(&part("btnRoom3"));
    EXPECT_EQ(text("lblMsg"), locked);
    EXPECT_EQ(game->getRoom(), 1);
    // An answer that never comes keeps the spin under way.
    game->touchSpin();
    // A second spin asked for during the first is turned down with a message, and the first stays
    // under way.
    EXPECT_EQ(text("lblMsg"), "Đang quay");
    EXPECT_TRUE(game->isSpinning());

    // A refusal ends the spin. With auto spin off as well, nothing holds the close back any more.
    answer("-99");
    tap(part("btnClose"));
    EXPECT_EQ(launcher->getChildByName("VIDEO_POKER_MINI"), nullptr);
}

TEST_F(VideoPokerTest, ARefusedSpinSaysWhyAndTheShortAccountsEndAutoSpin) {
    open();
    struct Case {
        bool byHand;  // the refusal came as the hand's status, not as the answer
        int code;
        const char* message;
        bool autoSpinAfter;
    };
    // A refusal has the same effect whether it comes as the answer or as the hand's status. Codes
    // -51 and -50 switch auto spin off; the others leave it on, and a code without a text of its
    // own gets the general message.
    const Case cases[] = {
        {false, -51, "Tài khoản không đủ.", false},
        {false, -50, "Tài khoản không tồn tại", false},
        {false, -99, "Lỗi hệ thống", true},
        {false, -102, "Đặt không thành công", true},
        {false, -1, "Đặt không thành công", true},
        {true, -51, "Tài khoản không đủ.", false},
        {true, -50, "Tài khoản không tồn tại", false},
        {true, -99, "Lỗi hệ thống", true},
        {true, -3, "Đặt không thành công", true},
    };
    for (const Case& c : cases) {
        if (!game->isAutoSpin()) autoSpin();
        tap(part("btnSpin"));
        ASSERT_TRUE(game->isSpinning());
        if (c.byHand) {
            // The spin has to outlive this answer, or the hand that follows would find no spin to
            // refuse.
            answer("null");
            EXPECT_TRUE(game->isSpinning()) << "nothing but a number answers a spin";
            deliver(hand({0, 1, 2, 3, 4}, 11, 0, 7, 0, c.code));
        } else {
            answer(std::to_string(c.code));
        }
        EXPECT_FALSE(game->isSpinning());
        EXPECT_EQ(text("lblMsg"), c.message) << c.code;
        EXPECT_EQ(game->isAutoSpin(), c.autoSpinAfter) << c.code;
        EXPECT_EQ(dynamic_cast<engine::ui::CheckBox&>(part("autoSpin")).isSelected(), c.autoSpinAfter);
        EXPECT_TRUE(choicesEnabled());
        // With the spin over, the button follows auto spin alone: touchable when it was switched
        // off, still locked when the chain goes on.
        EXPECT_EQ(part("btnSpin").isTouchEnabled(), !c.autoSpinAfter) << c.code;
        EXPECT_EQ(dealt(0), nullptr) << "no roll";
        if (c.autoSpinAfter) {
            // The next spin 2 s later.
            testsupport::advance(VideoPokerMini::kAutoSpinAfterLoss - kFrame);
            EXPECT_FALSE(game->isSpinning()) << c.code;
            // Two frames, from one before the deadline to one after it, so rounding in the summed
            // steps cannot decide the result.
            testsupport::advance(2 * kFrame);
            EXPECT_TRUE(game->isSpinning()) << c.code;
            // The box is switched off during the spin the chain started, and the refusal then ends
            // that spin. The button is free again and the next case starts with auto spin off.
            tap(part("autoSpin"));
            answer("-1");
            EXPECT_TRUE(part("btnSpin").isTouchEnabled());
        }
        testsupport::advance(VideoPokerMini::kMessageFadeSeconds);
    }
    // A reply nobody waits for changes nothing.
    answer("-51");
    // The text is still the last case's. Had the late -51 been taken, the label would read "Tài
    // khoản không đủ." instead.
    EXPECT_EQ(text("lblMsg"), "Đặt không thành công");
}

// Checks the roll's geometry and timing. Each window slides down as a whole with a strip of cards
// above its middle, and the balance, the win and the choices are checked once the last window has
// stopped.
TEST_F(VideoPokerTest, TheHandRollsEachWindowOntoItsCardAndTheWinShows) {
    open();
    tap(part("btnSpin"));
    answer("44");
    // An accepted answer already ends isSpinning(), before any hand is there. The choices stay
    // locked until the roll is over, so isSpinning() alone does not tell that the game is idle.
    EXPECT_FALSE(game->isSpinning());
    const std::array<int, 5> cards = {11, 24, 0, 40, 30};  // K♠ K♣ 2♠ 3♥ 6♦
    std::array<engine::Vec2, 5> homes;
    for (int i = 0; i < 5; ++i)
        homes[i] = part("panelCard_" + std::to_string(i)).getPosition();
    deliver(hand(cards, 9, 250, 7, 123456));
    EXPECT_EQ(text("lblSpinID"), "@321");
    EXPECT_EQ(game->getCards(), cards);
    EXPECT_EQ(game->getHandType(), 9);
    EXPECT_TRUE(choicesDisabled());
    for (int i = 0; i < 5; ++i) {
        auto& window = part("panelCard_" + std::to_string(i));
        // Six cards to roll past, stacked 125 apart from y 0 to 625, and the dealt one on top at 6
        // x 125 = 750.
        ASSERT_EQ(window.getChildren().size(), 7u);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(window.getChildren()[k]->getPosition(), engine::Vec2(45.5f, 125.f * k));
        const auto card = dealt(i);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getPosition(), engine::Vec2(45.5f, 750));
        EXPECT_EQ(card->getTextureRect().origin, engine::Vec2(91.f * VideoPokerMini::cardColumn(cards[i]),
                                                              125.f * VideoPokerMini::cardRow(cards[i])));
    }
    // Window i stops 0.5 + 0.2 i s later, 687.5 lower: its card in its middle.
    double elapsed = 0;
    for (int i = 0; i < 5; ++i) {
        const double stop = VideoPokerMini::kRollSeconds + VideoPokerMini::kRollStepSeconds * i;
        auto& window = part("panelCard_" + std::to_string(i));
        // The time to one frame before this window's stop, less what has already passed: for
        // window 1 that is 0.7 - 1/60 - 0.5 s.
        testsupport::advance(stop - kFrame - elapsed);
        EXPECT_GT(window.getPosition().y, homes[i].y - 687.5f) << i;
        testsupport::advance(kFrame);
        elapsed = stop;
        // The dealt card starts at 750 and the window's middle is at 62.5, so the window must sink
        // by 750 - 62.5 = 687.5. Another card height or number of cards in the strip changes this
        // distance.
        EXPECT_EQ(window.getPosition(), homes[i] - engine::Vec2(0, 687.5f)) << i;
        // The win must not show before the last window has stopped, or it would give the hand
        // away.
        if (i < 4) {
            EXPECT_FALSE(part("panelWin").isVisible());
        }
    }
    EXPECT_TRUE(choicesEnabled());
    EXPECT_TRUE(part("btnSpin").isTouchEnabled());
    EXPECT_EQ(g_lTotalBit, 123456);
    EXPECT_TRUE(part("panelWin").isVisible());
    EXPECT_EQ(text("lblCardsWin"), "ĐÔI K");
    EXPECT_EQ(text("lblMoneyWin"), "+250 BIT");
    // The amount starts at a hundredth of its size and has grown to full size 0.3 s later.
    EXPECT_FLOAT_EQ(part("lblMoneyWin").getScaleX(), 0.01f);
    testsupport::advance(0.3);
    EXPECT_FLOAT_EQ(part("lblMoneyWin").getScaleX(), 1);
    EXPECT_FLOAT_EQ(part("lblCardsWin").getScaleX(), 1);
    testsupport::advance(0.2);
    // 0.3 + 0.2 s after the win appeared is half a turn. The tolerance of 6 degrees is what one
    // frame adds: 360 / 60.
    EXPECT_NEAR(part("imgWin").getRotation(), 180, 6) << "a turn a second, within a frame";
    // Half a second of the win's time has passed in the two steps above, so only the rest is
    // waited for.
    testsupport::advance(VideoPokerMini::kWinSeconds - 0.5);
    EXPECT_FALSE(part("panelWin").isVisible());

    // The next roll starts from home again; a Bac win reads BẠC.
    tap(part("btnDa"));
    tap(part("btnSpin"));
    answer("45");
    deliver(hand({8, 21, 1, 2, 3}, 10, 1000, 7, 777));
    // Checked right after the hand arrives, before any time passes: the windows were left 687.5
    // low by the last roll and must be put back first, or they would sink further with each spin.
    EXPECT_EQ(part("panelCard_0").getPosition(), homes[0]);
    testsupport::advance(kRoll);
    // The balance goes to the currency being played, here Bac.
    EXPECT_EQ(g_lTotalBac, 777);
    EXPECT_EQ(text("lblCardsWin"), "") << "type 10 has no name";
    EXPECT_EQ(text("lblMoneyWin"), "+1.000 BẠC");
}

// A card's rank is its number modulo 13, from 0 for a two to 12 for an ace. Type 9 does not say
// which pair was dealt, so the name is found by looking for two equal ranks of jack (9) or higher.
TEST_F(VideoPokerTest, APairOfJacksOrBetterIsNamedFromTheDealtCards) {
    open();
    struct Case {
        std::array<int, 5> cards;
        const char* name;
    };
    // In the first row 12 and 25 both leave 12, a pair of aces. 8 and 21 leave 8, a pair of tens,
    // which is too low for a name. With two high pairs the one completed later in the deal gives
    // the name, not the higher: A K A K reads K, K A K A reads A.
    const Case cases[] = {
        {{12, 25, 0, 14, 30}, "ĐÔI A"}, {{11, 50, 0, 14, 30}, "ĐÔI K"}, {{10, 1, 23, 14, 30}, "ĐÔI Q"},
        {{0, 1, 9, 2, 48}, "ĐÔI J"},    {{8, 21, 0, 14, 30}, ""},       {{0, 13, 2, 15, 30}, ""},
        {{12, 11, 25, 24, 0}, "ĐÔI K"},  // two pairs: the last one found
        {{24, 12, 11, 25, 0}, "ĐÔI A"},
    };
    for (const Case& c : cases) {
        // The hand is always sent as type 9 with a prize, so only the cards can make the name
        // differ.
        play(c.cards, 9, 250);
        EXPECT_EQ(text("lblCardsWin"), c.name) << c.cards[0] << "," << c.cards[1] << "," << c.cards[2];
    }
    // The other types by their number alone.
    const std::array<int, 5> none = {-1, -1, -1, -1, -1};
    const std::vector<std::pair<int, const char*>> types = {
        {1, "NỔ GIẢI THƯỞNG"},
        {2, "THÙNG PHÁ SẢNH"},
        {3, "TỨ QUÝ"},
        {4, "CÙ LŨ"},
        {5, "THÙNG"},
        {6, "SẢNH"},
        {7, "XÁM CHI"},
        {8, "THÚ"},
        {9, ""},
        {10, ""},
        {11, ""},
        {12, "TRÚNG LỚN"},
        {13, "TRÚNG LỚN"},
        {0, ""},
        {14, ""},
    };
    // Without real cards type 9 has no pair to name and gives an empty text; so do 10, 11 and the
    // numbers outside 1 to 13.
    for (const auto& [type, name] : types)
        EXPECT_EQ(VideoPokerMini::handName(type, none), name) << type;
}

TEST_F(VideoPokerTest, AutoSpinChainsFourSecondsAfterAWinAndTwoAfterALoss) {
    open();
    autoSpin();
    struct Case {
        int prize;
        double wait;
    };
    for (const Case& c :
         {Case{250, VideoPokerMini::kAutoSpinAfterWin}, Case{0, VideoPokerMini::kAutoSpinAfterLoss},
          Case{5000, VideoPokerMini::kAutoSpinAfterWin}}) {
        // Only the first case needs the tap. The later ones find the spin that the chain started
        // at the end of the case before.
        if (!game->isSpinning()) tap(part("btnSpin"));
        ASSERT_TRUE(game->isSpinning());
        answer("3");
        deliver(hand({0, 14, 28, 42, 7}, c.prize > 0 ? 8 : 11, c.prize));
        testsupport::advance(kRoll);
        EXPECT_EQ(part("panelWin").isVisible(), c.prize > 0);
        EXPECT_TRUE(choicesEnabled());
        EXPECT_FALSE(part("btnSpin").isTouchEnabled()) << "auto spin keeps it";
        // The wait counts from the end of the roll, not from the arrival of the hand; the roll's
        // 1.3 s have already passed here.
        testsupport::advance(c.wait - kFrame);
        EXPECT_FALSE(game->isSpinning()) << c.prize;
        testsupport::advance(2 * kFrame);
        EXPECT_TRUE(game->isSpinning()) << c.prize;
        // The next spin must start with the last win off the screen.
        EXPECT_FALSE(part("panelWin").isVisible());
        EXPECT_TRUE(choicesDisabled());
    }
    // Switched off while the next one waits: no spin, the button comes back.
    answer("3");
    deliver(hand({0, 14, 28, 42, 7}, 11, 0));
    testsupport::advance(kRoll);
    tap(part("autoSpin"));
    // The longer of the two waits, though the hand lost, so a spin still pending from either would
    // have started by now.
    testsupport::advance(VideoPokerMini::kAutoSpinAfterWin);
    EXPECT_FALSE(game->isSpinning());
    EXPECT_TRUE(part("btnSpin").isTouchEnabled());
}

// A hand counts only for the account it names. Another player's is ignored and the spin goes on
// waiting; this player's own ends the spin even if there is nothing in it to roll.
TEST_F(VideoPokerTest, AnotherAccountsHandAndAHandWithoutCardsRollNothing) {
    open();
    const int before = g_lTotalBit;
    tap(part("btnSpin"));
    answer("5");
    deliver(hand({12, 25, 0, 14, 30}, 9, 250, 8, 999999));
    // The answer was accepted but the player's own hand is still to come, so the button stays
    // locked.
    EXPECT_FALSE(part("btnSpin").isTouchEnabled()) << "not this player's";
    EXPECT_EQ(dealt(0), nullptr);
    EXPECT_EQ(text("lblSpinID"), "");
    EXPECT_EQ(text("lblMsg"), "");
    // Long enough for a whole roll, so a balance taken over at its end would show.
    testsupport::advance(kRoll);
    EXPECT_EQ(g_lTotalBit, before);
    EXPECT_TRUE(choicesDisabled());

    // This player's hand without cards, then one whose arguments are no object, end the spin.
    for (const std::string& frame :
         {poker("resultSpinPokerSlot", R"({"ResponseStatus":0,"AccountID":7,"SpinID":6,"Cards":[]})"),
          poker("resultSpinPokerSlot", R"("none")")}) {
        deliver(frame);
        EXPECT_FALSE(game->isSpinning());
        EXPECT_EQ(dealt(0), nullptr);
        EXPECT_TRUE(choicesEnabled());
        EXPECT_TRUE(part("btnSpin").isTouchEnabled());
        // Starts a new spin so that the second frame also has one to end. That spin gets no answer
        // first: the hand alone must end it.
        tap(part("btnSpin"));
    }
    // The number came with the hand without cards, which still shows it. The frame with no object
    // carries none and leaves the label as it was.
    EXPECT_EQ(text("lblSpinID"), "@6");
}

}  // namespace
