/*
 * Runs the poker slot panel: build() binds the layout's widgets, touches send requests to the
 * server, and onDataMiniGame() routes what comes back. A spin goes from touchSpin() to spin(),
 * then through onHand(), roll() and endRoll() to continueAfter(), which books the next automatic
 * spin or gives the spin button back; refusals and hands without cards join that path at
 * endWithoutRoll(). m_bSpinning covers only the wait for the server, so it is the disabled buttons
 * that guard the roll itself.
 */
#include "minigames/VideoPokerMini.h"

#include <cstdio>

#include "app/DottedNumber.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/action/CallFunc.h"
#include "engine/action/FadeTo.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "minigames/PanelParts.h"
#include "minigames/Popup.h"
#include "net/CWebSocketConnection.h"
#include "net/ProtocolNames.h"

namespace {

using engine::Color3B;
using engine::ui::Text;
using engine::ui::TouchPhase;
using engine::ui::Widget;
using panelparts::setColour;
using panelparts::setString;
using panelparts::setTouchable;

constexpr Color3B kGrey{104, 104, 104};
constexpr Color3B kRed{255, 0, 0};
constexpr Color3B kBitColour{225, 221, 87};

constexpr const char* kAutoSpinTimer = "autoSpin";
constexpr const char* kWinTimer = "win";

constexpr int kTopCount = 10;
constexpr int kHistoryCount = 15;
constexpr int kPopupTop = 2;
constexpr int kPopupHistory = 3;

// The sheet's row of each block of 13 cards.
constexpr int kRowOfBlock[4] = {3, 2, 0, 1};

constexpr const char* kCardKeys[VideoPokerMini::kWindows] = {"CardID1", "CardID2", "CardID3", "CardID4",
                                                             "CardID5"};

// The Bac rooms' titles; the Bit rooms keep the layout's.
constexpr const char* kBacRoomTitles[VideoPokerMini::kRooms] = {"1K", "10K", "100K"};

// "Phải dừng quay để thực hiện", each accent a combining mark after its letter.
constexpr const char* kLockedMessage =
    "Pha\u0309i du\u031b\u0300ng quay \u0111e\u0302\u0309 thu\u031b\u0323c hie\u0323\u0302n";

// What the panel says to a refused spin.
const char* refusal(int64_t code) {
    // In order: not enough in the account, no such account, system error, and a general failure
    // for other codes. refuse() tests the first two codes again to switch auto-spin off.
    switch (code) {
        case -51:
            return "Tài khoản không đủ.";
        case -50:
            return "Tài khoản không tồn tại";
        case -99:
            return "Lỗi hệ thống";
        default:
            return "Đặt không thành công";
    }
}

// A grown entrance: from a hundredth of its size to its own in 0.3 s.
void growIn(const std::shared_ptr<Text>& label) {
    if (!label) return;
    label->setScale(0.01f);
    label->runAction(engine::ScaleTo::create(0.3, 1));
}

// One card of the sheet, its middle at `at`.
std::shared_ptr<engine::Sprite> cardSprite(int column, int row, engine::Vec2 at) {
    // The texture rectangle cuts one card out of the sheet: column 12, row 3 starts at x 12 * 91 =
    // 1092 and y 3 * 125 = 375.
    auto card = engine::Sprite::create(VideoPokerMini::kCardSheet);
    card->setTextureRect(engine::Rect(static_cast<float>(column) * VideoPokerMini::kCardWidth,
                                      static_cast<float>(row) * VideoPokerMini::kCardHeight,
                                      VideoPokerMini::kCardWidth, VideoPokerMini::kCardHeight));
    card->setPosition(at);
    return card;
}

}  // namespace

std::shared_ptr<VideoPokerMini> VideoPokerMini::create() {
    auto game = std::make_shared<VideoPokerMini>();
    // build() hands out weak references to the game, so it runs only once the shared_ptr owns it.
    game->build();
    return game;
}

int VideoPokerMini::cardColumn(int card) {
    // Ranks run from the deuce, 0, to the ace, 12, while the sheet puts the ace first: card 0 goes
    // to column 1, card 11 to column 12 and card 12 to column 0.
    const int rank = card % 13;
    return rank == 12 ? 0 : rank + 1;
}

int VideoPokerMini::cardRow(int card) {
    // Card 25 is in block 25 / 13 = 1, so it lies in row 2. The % 4 keeps the index inside the
    // table for numbers above 51.
    return kRowOfBlock[(card / 13) % 4];
}

std::string VideoPokerMini::handName(int type, const std::array<int, kWindows>& columns) {
    // The names the lists show, but none for a hand that wins nothing ("-" there).
    if (type != kHighPair) {
        const std::string name = Popup::getCardGruopName(type);
        return name == "-" ? "" : name;
    }
    // The ace, jack, queen and king columns; the last pair found names the hand.
    std::string name;
    // A match outside the four columns leaves the name as it was: {10, 3, 10, 3, 7} gives ĐÔI J,
    // because the later pair of 3s falls to the default case. The -1 that showWin() writes for a
    // window without a card ends there too.
    for (int i = 0; i < kWindows; ++i) {
        for (int j = i + 1; j < kWindows; ++j) {
            if (columns[i] != columns[j]) continue;
            switch (columns[i]) {
                case 0:
                    name = "ĐÔI A";
                    break;
                case 12:
                    name = "ĐÔI K";
                    break;
                case 11:
                    name = "ĐÔI Q";
                    break;
                case 10:
                    name = "ĐÔI J";
                    break;
                default:
                    break;
            }
        }
    }
    return name;
}

// ---- Building ------------------------------------------------------------------------------------

void VideoPokerMini::build() {
    auto& root = buildGame(minigame::kPokerSlot, kLayout, kRoot);
    auto find = [&root](const std::string& name) { return root.getChildByNameRecursive(name); };
    auto text = [&root](const char* name) { return root.getChildByNameRecursive<Text>(name); };
    m_panelGame = find("panelGame");
    m_lblJackPot = text("lblJackPot");
    m_lblMsg = text("lblMsg");
    m_lblSpinID = text("lblSpinID");
    m_panelWin = find("panelWin");
    m_imgWin = find("imgWin");
    m_lblCardsWin = text("lblCardsWin");
    m_lblMoneyWin = text("lblMoneyWin");
    for (int i = 0; i < kWindows; ++i)
        buildWindow(i);

    bindSilentClick(root, "btnClose", *this, &VideoPokerMini::touchClose);
    if (auto help = find("btnHelp")) help->setVisible(false);
    m_btnHistory = bindSilentClick(root, "btnHistory", *this, &VideoPokerMini::touchHistory);
    m_btnRank = bindSilentClick(root, "btnRank", *this, &VideoPokerMini::touchRank);
    m_btnSao = bindSilentClick(root, "btnSao", *this, &VideoPokerMini::touchSao);
    m_btnDa = bindSilentClick(root, "btnDa", *this, &VideoPokerMini::touchDa);
    for (int i = 0; i < kRooms; ++i) {
        m_btnRoom[i] = bindSilentClick(root, ("btnRoom" + std::to_string(i + 1)).c_str(), *this,
                                       &VideoPokerMini::touchRoom);
        // The layout's titles are saved before choose() can replace them with the Bac ones;
        // onOpened() below already goes through choose().
        if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(m_btnRoom[i]))
            m_roomTitles[i] = button->getTitleText();
    }
    m_btnSpin = bindSilentClick(root, "btnSpin", *this, &VideoPokerMini::touchSpin);
    m_autoSpin = find("autoSpin");
    if (auto box = std::dynamic_pointer_cast<engine::ui::CheckBox>(m_autoSpin)) {
        box->setSelectionCallback([weak = engine::weakSelf(*this)](engine::ui::CheckBox*, bool selected) {
            if (const auto self = weak.lock()) self->selectAutoSpin(selected);
        });
    }
    for (const auto& button : {m_btnHistory, m_btnRank})
        if (button) button->setVisible(true);
    setString(m_lblJackPot, "");
    setString(m_lblMsg, "");
    setColour(m_lblMsg, kRed);
    setString(m_lblSpinID, "");
    if (m_panelWin) m_panelWin->setVisible(false);
    setString(m_lblCardsWin, "");
    setString(m_lblMoneyWin, "");
    if (m_panelGame) enablePanelDrag(*m_panelGame);

    // With a connection already up (state 1) there is no opened message to wait for, so its
    // handler is called directly. Otherwise the buttons stay off until hub::kOpened arrives.
    if (g_miniGameWebSocket && g_miniGameWebSocket->getState() == 1) {
        registerWebsocketEvent();
        onOpened();
    } else {
        setMessage("Đang vào game...", false);
        setButtonsEnabled(false);
        miniGameWebSocketConnect(minigame::kPokerSlot.id);
    }
}

void VideoPokerMini::buildWindow(int index) {
    auto& window = m_windows[index];
    window = m_rootPanel->getChildByNameRecursive("panelCard_" + std::to_string(index));
    if (!window) return;
    if (auto panel = std::dynamic_pointer_cast<engine::ui::Panel>(window)) panel->setBackgroundImage("");
    // The anchor moves to the middle, the window staying where it is.
    const engine::Vec2 anchor = window->getAnchorPoint();
    const engine::Size size = window->getContentSize();
    // The added offset cancels the anchor change: an unscaled 91 by 125 window anchored at (0, 0)
    // is moved by (45.5, 62.5). The home is taken after this, since roll() returns the window
    // there.
    window->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    window->setPosition(window->getPosition() +
                        engine::Vec2((0.5f - anchor.x) * size.width * window->getScaleX(),
                                     (0.5f - anchor.y) * size.height * window->getScaleY()));
    m_homes[index] = window->getPosition();
    // Until the first roll the windows show the four aces, rows 0 to 3 of column 0, and then the
    // deuce of row 0.
    const bool last = index == kWindows - 1;
    window->addChild(
        cardSprite(last ? 1 : 0, last ? 0 : index, engine::Vec2(kCardWidth / 2, kCardHeight / 2)));
}

// ---- Choices ---------------------------------------------------------------------------------------

bool VideoPokerMini::lockedChoice() {
    // True means the choice is refused and the message shown, so callers return before they change
    // a colour or send anything. Auto-spin locks the choice between spins too, when m_bSpinning is
    // already false.
    if (!m_bAutoSpin && !m_bSpinning) return false;
    setMessage(kLockedMessage, true);
    return true;
}

void VideoPokerMini::touchSao() {
    if (lockedChoice()) return;
    if (m_btnDa) m_btnDa->setColor(kGrey);
    if (m_btnSao) m_btnSao->setColor(Color3B::white());
    setColour(m_lblMoneyWin, kBitColour);
    setColour(m_lblCardsWin, kBitColour);
    // Choosing a currency goes back to room 1, whichever room was chosen before.
    choose(BIT, 1);
}

void VideoPokerMini::touchDa() {
    if (lockedChoice()) return;
    if (m_btnSao) m_btnSao->setColor(kGrey);
    if (m_btnDa) m_btnDa->setColor(Color3B::white());
    setColour(m_lblMoneyWin, Color3B::white());
    setColour(m_lblCardsWin, Color3B::white());
    choose(BAC, 1);
}

void VideoPokerMini::touchRoom(Widget* sender) {
    if (lockedChoice()) return;
    for (int i = 0; i < kRooms; ++i)
        if (m_btnRoom[i].get() == sender) choose(m_nCurrency, i + 1);
}

// Records the choice, repaints the room buttons and asks the server for the jackpot; the figure
// arrives later through onJackpot(). Rooms count from 1, the button array from 0.
void VideoPokerMini::choose(int currency, int room) {
    m_nCurrency = currency;
    m_nRoom = room;
    for (int i = 0; i < kRooms; ++i) {
        if (!m_btnRoom[i]) continue;
        m_btnRoom[i]->setColor(i + 1 == room ? Color3B::white() : kGrey);
        // Bit shows the layout's titles again after Bac.
        if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(m_btnRoom[i]))
            button->setTitleText(currency == BAC ? kBacRoomTitles[i] : m_roomTitles[i]);
    }
    invoke(m_strHubName, minigame::kGetJackpotPokerSlot,
           std::to_string(currency) + "," + std::to_string(room));
}

// The spin button is not in this list: touchSpin() turns it off by itself, and it comes back
// through continueAfter() or autoSpinDue().
void VideoPokerMini::setButtonsEnabled(bool enabled) {
    for (const auto& button :
         {m_btnSao, m_btnDa, m_btnRoom[0], m_btnRoom[1], m_btnRoom[2], m_btnRank, m_btnHistory})
        setTouchable(button, enabled);
}

void VideoPokerMini::setSpinTouchable(bool touchable) {
    setTouchable(m_btnSpin, touchable);
}

void VideoPokerMini::selectAutoSpin(bool on) {
    // Only the flag changes. It is read when a spin ends, so ticking the box starts no spin by
    // itself, and clearing it lets the current one finish.
    m_bAutoSpin = on;
}

void VideoPokerMini::touchRank() {
    startListFetch(true, kTopCount, false);
}

void VideoPokerMini::touchHistory() {
    startListFetch(false, kHistoryCount, false);
}

void VideoPokerMini::touchClose() {
    if (m_bAutoSpin) {
        setMessage("Vui lòng dừng chơi để thoát game!", true);
        return;
    }
    closeMiniGame();
}

// ---- The message line -------------------------------------------------------------------------------

void VideoPokerMini::setMessage(const std::string& text, bool fading) {
    if (!m_lblMsg) return;
    // A fade still running would go on lowering the opacity of the new text, so it is stopped and
    // the opacity put back to full.
    m_lblMsg->stopAllActions();
    m_lblMsg->setString(text);
    m_lblMsg->setTextColor(kRed);
    m_lblMsg->setOpacity(255);
    if (fading) m_lblMsg->runAction(engine::FadeOut::create(kMessageFadeSeconds));
}

// ---- Invocations ------------------------------------------------------------------------------------

int VideoPokerMini::onDataMiniGame(const rapidjson::Value& args, const std::string& method,
                                   const std::string& raw) {
    // Connection states and the server's messages share this entry, and an unknown method is
    // ignored. A "reply" is not matched to its request here, so onSpinReply() judges by
    // m_bSpinning and the value's type.
    if (method == hub::kOpened) {
        onOpened();
    } else if (method == hub::kClosed) {
        onClosed();
    } else if (method == minigame::kJackpotPokerSlot) {
        onJackpot(JsonReader(args));
    } else if (method == "reply") {
        onSpinReply(args);
    } else if (method == minigame::kResultSpinPokerSlot) {
        onHand(JsonReader(args));
    } else if (method == minigame::kPokerSlotTopWinner) {
        onListReply(true, kTopCount, kPopupTop, raw);
    } else if (method == minigame::kPokerSlotAccountHistory) {
        onListReply(false, kHistoryCount, kPopupHistory, raw);
    }
    return 0;
}

void VideoPokerMini::onOpened() {
    // Bit and room 1, as the star button chooses them, whatever the panel was doing.
    const bool autoSpin = m_bAutoSpin, spinning = m_bSpinning;
    // lockedChoice() would turn touchSao() away while either flag is set, so both are cleared for
    // the call and put back after it.
    m_bAutoSpin = m_bSpinning = false;
    touchSao();
    m_bAutoSpin = autoSpin;
    m_bSpinning = spinning;
    setMessage("", false);
    setButtonsEnabled(true);
}

void VideoPokerMini::onClosed() {
    setMessage("Mất kết nối, đang kết nối lại...", false);
    setButtonsEnabled(false);
}

void VideoPokerMini::onJackpot(const JsonReader& args) {
    m_lJackpot = args.element(0).member("Jackpot").int64();
    setColour(m_lblJackPot, m_nCurrency == BIT ? kBitColour : Color3B::white());
    setString(m_lblJackPot, formatDotted(m_lJackpot));
}

void VideoPokerMini::onSpinReply(const rapidjson::Value& reply) {
    // Only a number answers a spin (the jackpot requests are answered with nothing).
    if (!m_bSpinning || !reply.IsNumber()) return;
    // A number ends the wait, but a code of zero or more changes nothing on screen: the cards come
    // in a message of their own, handled by onHand().
    m_bSpinning = false;
    const int64_t code = JsonReader(reply).int64();
    if (code < 0) refuse(code);
}

void VideoPokerMini::refuse(int64_t code) {
    setMessage(refusal(code), true);
    if (code == -51 || code == -50) {
        // This has to come before endWithoutRoll(), whose continueAfter() would otherwise book
        // another spin instead of returning the spin button.
        m_bAutoSpin = false;
        if (auto box = std::dynamic_pointer_cast<engine::ui::CheckBox>(m_autoSpin)) box->setSelected(false);
    }
    endWithoutRoll();
}

void VideoPokerMini::onHand(const JsonReader& args) {
    const JsonReader hand = args.element(0);
    // Without an object as its first argument the message holds no hand, yet the spin must still
    // end or the buttons would stay off.
    if (!args.value() || !args.value()->IsArray() || !hand.value() || !hand.value()->IsObject()) {
        m_bSpinning = false;
        endWithoutRoll();
        return;
    }
    const int64_t status = hand.member("ResponseStatus").int64();
    // The status is tested before the account, so a refusal ends the spin even if it names no
    // account.
    if (status < 0) {
        m_bSpinning = false;
        refuse(status);
        return;
    }
    if (hand.member("AccountID").int64() != g_nMyAccountId) return;
    m_bSpinning = false;
    m_lPrize = hand.member("PrizeValue").int32();
    // The balance is only kept here. endRoll() shows it, as showing it now would reveal the result
    // before the cards stop.
    m_lBalance = hand.member("Balance").int64();
    char spinId[24];
    std::snprintf(spinId, sizeof spinId, "@%d", hand.member("SpinID").int32());
    setString(m_lblSpinID, spinId);
    const JsonReader cards = hand.member("Cards");
    if (cards.elements().empty()) {
        endWithoutRoll();
        return;
    }
    const JsonReader dealt = cards.element(0);
    for (int i = 0; i < kWindows; ++i)
        m_cards[i] = dealt.member(kCardKeys[i]).int32();
    m_nHandType = dealt.member("CardTypeID").int32();
    roll();
}

// ---- The spin ----------------------------------------------------------------------------------------

void VideoPokerMini::touchSpin() {
    // If a spin is already out, no second request is sent, and the end of that spin brings the
    // button back.
    setSpinTouchable(false);
    if (m_bSpinning) {
        setMessage("Đang quay", true);
        return;
    }
    spin();
}

void VideoPokerMini::spin() {
    // The player may spin again before the last win's 3 seconds are over, so its animations and
    // panel are cleared first.
    for (const auto& node : {m_imgWin, std::static_pointer_cast<Widget>(m_lblCardsWin),
                             std::static_pointer_cast<Widget>(m_lblMoneyWin)})
        if (node) node->stopAllActions();
    if (m_panelWin) m_panelWin->setVisible(false);
    setButtonsEnabled(false);
    invoke(m_strHubName, minigame::kSpinPokerSlot,
           std::to_string(m_nCurrency) + "," + std::to_string(m_nRoom));
    m_bSpinning = true;
}

void VideoPokerMini::endWithoutRoll() {
    setButtonsEnabled(true);
    continueAfter(kAutoSpinAfterLoss);
}

void VideoPokerMini::continueAfter(double wait) {
    if (m_bAutoSpin) {
        // The spin button stays off during this wait, which leaves the next spin to the timer.
        scheduleOnce([this](double) { autoSpinDue(); }, wait, kAutoSpinTimer);
    } else {
        setSpinTouchable(true);
    }
}

void VideoPokerMini::autoSpinDue() {
    // Switched off while waiting: the spin button comes back in place of the spin.
    if (!m_bAutoSpin) {
        setSpinTouchable(true);
        return;
    }
    if (!m_bSpinning) spin();
}

void VideoPokerMini::roll() {
    auto& random = engine::Random::instance();
    for (int i = 0; i < kWindows; ++i) {
        const auto& window = m_windows[i];
        if (!window) continue;
        // Each roll leaves the window 687.5 lower, so without the return to its home the rolls
        // would add up. The old cards are removed first.
        window->stopAllActions();
        window->removeAllChildren();
        window->setPosition(m_homes[i]);
        // Six random cards go by first, at heights 0, 125 and so on up to 625, with the dealt card
        // above them at 6 * 125 = 750.
        for (int k = 0; k < kRollCards; ++k) {
            // In sequence: a call's arguments are evaluated in no set order (the compilers differ),
            // and a seeded run must show the same cards whichever compiler built it.
            const int column = random.range(0, 12);
            const int row = random.range(0, 3);
            window->addChild(
                cardSprite(column, row, engine::Vec2(kCardWidth / 2, static_cast<float>(k) * kCardHeight)));
        }
        auto dealt = cardSprite(cardColumn(m_cards[i]), cardRow(m_cards[i]),
                                engine::Vec2(kCardWidth / 2, kRollCards * kCardHeight));
        window->addChild(dealt, 0, kTagDealt + i);
        // Going down by 687.5 brings the dealt card from 750 to 62.5, half a card's height, where
        // buildWindow() put the first card. The times grow from 0.5 s for window 0 to 0.5 + 4 *
        // 0.2 = 1.3 s for window 4.
        auto move =
            engine::MoveBy::create(kRollSeconds + kRollStepSeconds * i, engine::Vec2(0, -kRollDistance));
        // Only the last window carries the call, because it rolls longest: when it stops, the
        // others have stopped.
        if (i == kWindows - 1) {
            window->runAction(engine::Sequence::create(
                {move, engine::CallFunc::create(engine::weakCall(*this, &VideoPokerMini::endRoll))}));
        } else {
            window->runAction(move);
        }
    }
    // Without the last window no action would call endRoll(), and the buttons would stay off.
    if (!m_windows[kWindows - 1]) endRoll();
}

void VideoPokerMini::endRoll() {
    setButtonsEnabled(true);
    setBalance(m_nCurrency, m_lBalance);
    if (m_lPrize > 0) {
        showWin();
        continueAfter(kAutoSpinAfterWin);
    } else {
        continueAfter(kAutoSpinAfterLoss);
    }
}

void VideoPokerMini::showWin() {
    std::array<int, kWindows> columns{};
    for (int i = 0; i < kWindows; ++i) {
        // The column is read back from the dealt card's picture, found by its tag: x 1092 / 91
        // gives 12, a king. A missing window or card leaves -1.
        columns[i] = -1;
        const auto card =
            m_windows[i]
                ? std::dynamic_pointer_cast<engine::Sprite>(m_windows[i]->getChildByTag(kTagDealt + i))
                : nullptr;
        if (card) columns[i] = static_cast<int>(card->getTextureRect().origin.x / kCardWidth);
    }
    setString(m_lblCardsWin, handName(m_nHandType, columns));
    if (m_panelWin) m_panelWin->setVisible(true);
    if (m_imgWin) {
        m_imgWin->stopAllActions();
        m_imgWin->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 360)));
    }
    // Hides the panel after 3 s, ahead of the automatic spin that comes 4 s after a win.
    scheduleOnce([this](double) { endWin(); }, kWinSeconds, kWinTimer);
    growIn(m_lblCardsWin);
    char win[64];
    std::snprintf(win, sizeof win, "+%s %s", formatDotted(m_lPrize).c_str(),
                  m_nCurrency == BIT ? "BIT" : "BẠC");
    setString(m_lblMoneyWin, win);
    growIn(m_lblMoneyWin);
}

void VideoPokerMini::endWin() {
    if (m_panelWin) m_panelWin->setVisible(false);
    if (m_imgWin) m_imgWin->stopAllActions();
}
