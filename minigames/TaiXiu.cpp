/*
 * Turns server messages and button taps into the state of a dice-round panel. build looks up the
 * widgets, selects the first currency and chip, then joins the open connection or starts a new
 * one. Invocations enter through onDataMiniGame, which hands each known method to its handler. The
 * session handler stores the status, session id and seconds that tick and the account results
 * depend on; the result handler leaves the dice and winning side for endRoll to show after the
 * roll. A bet runs from touchSelect to onBetReply, relying on the flag, side and currency kept in
 * between.
 */
#include "minigames/TaiXiu.h"

#include <cmath>
#include <cstdio>

#include "app/DottedNumber.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/action/Animate.h"
#include "engine/action/CallFunc.h"
#include "engine/action/FadeTo.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "minigames/PanelParts.h"
#include "net/CWebSocketConnection.h"
#include "net/ProtocolNames.h"

namespace {

using engine::Color3B;
using engine::ui::Text;
using engine::ui::TouchPhase;
using engine::ui::Widget;
using panelparts::setColour;
using panelparts::setShown;
using panelparts::setString;

// Dims the currency and side buttons that are not chosen; the chips use the darker kChipGrey.
constexpr Color3B kGrey{104, 104, 104};
constexpr Color3B kChipGrey{68, 68, 68};
// Used for more than Bit amounts: it also colours the last five seconds of betting and the sums of
// Tai entries in the history strip, so a change here shows in all three places.
constexpr Color3B kBitColour{225, 221, 87};
constexpr Color3B kCountdownGreen{0, 255, 0};
constexpr Color3B kCountdownRed{200, 0, 0};

namespace names = minigame;
// Timer keys. unschedule finds the countdown by this name, so schedule and unschedule must use the
// same one.
constexpr const char* kCountdown = "countdown";
constexpr const char* kWinTimer = "win";

// The game's plain text face (the layouts' own), for the sums of the history strip.
constexpr const char* kStripFont = "fonts/UTM Swiss Condensed.ttf";

// Each count goes into both steps of its list fetch, startListFetch and later onListReply, so that
// the lists of both bet types are asked for with the same length.
constexpr int kTopCount = 10;
constexpr int kHistoryCount = 15;

// Chip labels and values, index 0 to 7, by currency (Bit, then Bac).
constexpr const char* kLabels[2][TaiXiu::kChipCount] = {
    {"10", "100", "1K", "5K", "10K", "50K", "100K", "500K"},
    {"1K", "5K", "10K", "50K", "100K", "500K", "1M", "5M"},
};
// Column i must belong to the label in column i of kLabels, because build pairs them by index. In
// the Bit row index 3 is "5K" and 5000; in the Bac row the same index is "50K" and 50000.
constexpr int64_t kValues[2][TaiXiu::kChipCount] = {
    {10, 100, 1000, 5000, 10000, 50000, 100000, 500000},
    {1000, 5000, 10000, 50000, 100000, 500000, 1000000, 5000000},
};

// What the panel says to a bet's answer.
const char* betMessage(int64_t code) {
    // Zero counts as success too, the same limit that onBetReply uses to decide whether a chip
    // flies.
    if (code >= 0) return "Đặt thành công";
    // In order the texts say: time is up, only one side may be chosen, invalid bet, data error,
    // invalid data, system error, not enough money. A negative code not listed gets the general
    // "bet failed".
    switch (code) {
        case -207:
            return "Hết thời gian.";
        case -208:
            return "Chỉ được chọn 1 cửa.";
        case -212:
            return "Đặt cửa không hợp lệ.";
        case -232:
            return "Lỗi dữ liệu";
        case -102:
            return "Dữ liệu không hợp lệ";
        case -99:
            return "Lỗi hệ thống";
        case -51:
            return "Tài khoản không đủ.";
        default:
            return "Đặt không thành công";
    }
}

// Row of the label and value tables. Whatever is not BIT maps to row 1, so the result stays within
// the two rows.
size_t tableOf(int currency) {
    return currency == BIT ? 0 : 1;
}

Color3B amountColour(int currency) {
    return currency == BIT ? kBitColour : Color3B::white();
}

// The cast yields null both for a missing widget and for one that is not an Image, and then
// nothing is loaded.
void setImage(const std::shared_ptr<Widget>& widget, const std::string& file) {
    if (auto image = std::dynamic_pointer_cast<engine::ui::Image>(widget)) image->loadTexture(file);
}

// The chosen one of a group white and not touchable, the others dimmed and touchable.
void choose(const std::shared_ptr<Widget>& widget, bool chosen, Color3B dimmed) {
    // The layout may lack the widget, in which case the lookup in build left a null pointer.
    if (!widget) return;
    widget->setColor(chosen ? Color3B::white() : dimmed);
    // The chosen one ignores taps, so tapping the current currency again cannot zero the bet
    // labels or send another rooms request.
    widget->setTouchEnabled(!chosen);
}

// A point of `from`'s parent space in `to`'s space.
engine::Vec2 positionIn(const Widget& from, const engine::Node& to) {
    // A node's position is relative to its parent, so it is the parent that converts it to world
    // space. Without a parent the position already counts as world space.
    const engine::Node* parent = from.getParent();
    const engine::Vec2 world = parent ? parent->convertToWorldSpace(from.getPosition()) : from.getPosition();
    return to.convertToNodeSpace(world);
}

}  // namespace

std::shared_ptr<TaiXiu> TaiXiu::create() {
    // build runs after make_shared, not in a constructor, because the callbacks it sets up refer
    // weakly to the game and need a shared_ptr that already owns it.
    auto game = std::make_shared<TaiXiu>();
    game->build();
    return game;
}

// ---- Building ------------------------------------------------------------------------------------

void TaiXiu::build() {
    // Fills the label list and the label-to-value map of each currency. This must come before
    // touchBit below, whose chip selection reads both.
    for (size_t table = 0; table < 2; ++table) {
        for (int i = 0; i < kChipCount; ++i) {
            m_chipLabels[table][i] = kLabels[table][i];
            m_chipValues[table][kLabels[table][i]] = kValues[table][i];
        }
    }
    auto& root = buildGame(minigame::kTaiXiu, kLayout, kRoot);
    auto find = [&root](const char* name) { return root.getChildByNameRecursive(name); };
    auto text = [&root](const char* name) { return root.getChildByNameRecursive<Text>(name); };
    m_panelGameHistory = find("panelGameHistory");
    m_panelSelectBetValue = find("panelSelectBetValue");
    m_panelTaxiu = find("panelTaxiu");
    m_panelWin = find("panelWin");
    m_lblMoneyWin = text("lblMoneyWin");
    m_lblScore = text("lblScore");
    m_lblTimerWaiting = text("lblTimerWaiting");
    m_lblTurnID = text("lblTurnID");
    m_lblMoneyUsersTai = text("lblMoneyUsersTai");
    m_lblMoneyUsersXiu = text("lblMoneyUsersXiu");
    m_lblBetValueTai = text("lblBetValueTai");
    m_lblBetValueXiu = text("lblBetValueXiu");
    m_lblMessage = text("lblMessage");
    m_imgResult = find("imgResult");
    m_bgTimerWaiting = find("bgTimerWaiting");
    m_imgChen = find("imgChen");
    m_imgWin = find("imgWin");
    m_imgBgDice = find("imgBgDice");
    for (size_t i = 0; i < m_imgDice.size(); ++i) {
        // Widget names count from 1 while the array counts from 0: index 0 holds "imgDice1". The
        // dice stay hidden until endRoll has given them their faces.
        m_imgDice[i] = find(("imgDice" + std::to_string(i + 1)).c_str());
        setShown(m_imgDice[i], false);
    }
    m_btnBac = bindSilentClick(root, "btnBac", *this, &TaiXiu::touchBac);
    m_btnBit = bindSilentClick(root, "btnBit", *this, &TaiXiu::touchBit);
    for (int i = 0; i < kChipCount; ++i) {
        // The digit at the end of the name is what touchBetValue reads back as the chip index, so
        // names and array order must agree.
        m_btnBetValue[i] = bindSilentClick(root, ("btnBetValue_" + std::to_string(i)).c_str(), *this,
                                           &TaiXiu::touchBetValue);
        if (m_btnBetValue[i])
            m_lblBetValue[i] = m_btnBetValue[i]->getChildByNameRecursive<Text>("lblBetValue");
    }
    m_btnSelectTai = bindSilentClick(root, "btnSelectTai", *this, &TaiXiu::touchSelect);
    m_btnSelectXiu = bindSilentClick(root, "btnSelectXiu", *this, &TaiXiu::touchSelect);
    m_btnRank = bindSilentClick(root, "btnRank", *this, &TaiXiu::touchRank);
    m_btnHistory = bindSilentClick(root, "btnHistory", *this, &TaiXiu::touchHistory);
    bindSilentClick(root, "btnClose", *this, &TaiXiu::touchClose);
    setShown(find("btnHelp"), false);
    // The lists need an open connection, so both buttons stay dead until the open branch below or
    // onOpened enables them.
    for (const auto& button : {m_btnRank, m_btnHistory})
        if (button) button->setTouchEnabled(false);

    setShown(m_imgResult, false);
    setShown(m_bgTimerWaiting, false);
    setString(m_lblTimerWaiting, "");
    setString(m_lblTurnID, "");
    setString(m_lblMoneyUsersTai, "0");
    setString(m_lblMoneyUsersXiu, "0");
    setString(m_lblMessage, "");
    setShown(m_lblMessage, true);
    setString(m_lblBetValueTai, "0");
    setString(m_lblBetValueXiu, "0");
    setString(m_lblScore, "");
    setShown(m_imgBgDice, false);
    // The roll sprite becomes a child of this widget, so it must be visible for the roll to be
    // seen.
    setShown(m_imgChen, true);
    setShown(m_panelGameHistory, false);
    setShown(m_panelSelectBetValue, true);
    setShown(m_panelWin, false);
    setString(m_lblMoneyWin, "");
    if (m_panelTaxiu) enablePanelDrag(*m_panelTaxiu);

    // Selects Bit and its first chip, which also sets the chip value and flight start. It needs
    // the buttons and chip tables filled above.
    touchBit();
    // On a connection that is already open the game only subscribes and does the work of onOpened
    // at once. Otherwise a new connection is made, which subscribes too, and onOpened finishes the
    // job when it opens.
    if (g_miniGameWebSocket && g_miniGameWebSocket->getState() == 1) {
        registerWebsocketEvent();
        setString(m_lblMessage, "");
        sendGetCurrentRooms();
        for (const auto& button : {m_btnRank, m_btnHistory})
            if (button) button->setTouchEnabled(true);
    } else {
        setMessage("Đang vào game...");
        miniGameWebSocketConnect(minigame::kTaiXiu.id);
    }
}

// Looks the label up in the table of that currency: "1K" gives 1000 in either, while "1M" gives
// 1000000 for Bac and 0 for Bit, which has no such chip.
int64_t TaiXiu::chipValue(int currency, const std::string& label) const {
    const auto& values = m_chipValues[tableOf(currency)];
    const auto found = values.find(label);
    return found == values.end() ? 0 : found->second;
}

// The index is not checked and must lie in 0 to kChipCount - 1. The reference points into the
// game's own table and lives as long as the game.
const std::string& TaiXiu::chipLabel(int currency, int index) const {
    return m_chipLabels[tableOf(currency)][static_cast<size_t>(index)];
}

// ---- Buttons --------------------------------------------------------------------------------------

void TaiXiu::touchBit() {
    selectCurrency(BIT);
}

void TaiXiu::touchBac() {
    selectCurrency(BAC);
}

// The order matters: m_nCurrency is set first because selectChip and the rooms request read it,
// and the chip labels are rewritten before selectChip because it derives the value from the
// label's text. The bet labels go back to "0", since they showed bets of the currency being left.
void TaiXiu::selectCurrency(int currency) {
    setString(m_lblBetValueTai, "0");
    setString(m_lblBetValueXiu, "0");
    m_nCurrency = currency;
    choose(m_btnBit, currency == BIT, kGrey);
    choose(m_btnBac, currency == BAC, kGrey);
    const char* face = currency == BIT ? "bit.png" : "bac.png";
    for (int i = 0; i < kChipCount; ++i) {
        if (auto chip = std::dynamic_pointer_cast<engine::ui::Button>(m_btnBetValue[i]))
            chip->loadTextureNormal(face);
        setString(m_lblBetValue[i], chipLabel(currency, i));
    }
    selectChip(0);
    sendGetCurrentRooms();
}

void TaiXiu::touchBetValue(Widget* sender) {
    const std::string& name = sender->getName();
    if (name.empty()) return;
    // "btnBetValue_3" ends in '3', and '3' - '0' is 3. Reading one character limits this to ten
    // chips; another ending falls outside the range and is ignored.
    const int index = name.back() - '0';
    if (index >= 0 && index < kChipCount) selectChip(index);
}

// Expects an index from 0 to kChipCount - 1. The value sent with a bet comes from the text shown
// on the chip, or from the label table when the layout has no label there.
void TaiXiu::selectChip(int index) {
    for (int i = 0; i < kChipCount; ++i)
        choose(m_btnBetValue[i], i == index, kChipGrey);
    const auto& label = m_lblBetValue[index];
    m_lChipValue = chipValue(m_nCurrency, label ? label->getString() : chipLabel(m_nCurrency, index));
    // Kept in the space of the chip's parent; flyChip converts it when a bet is accepted.
    if (m_btnBetValue[index]) m_chipStart = m_btnBetValue[index]->getPosition();
}

// One tap is one bet, with no confirmation. A sender other than the Tai button counts as Xiu.
void TaiXiu::touchSelect(Widget* sender) {
    m_nSide = sender == m_btnSelectTai.get() ? kTai : kXiu;
    if (m_btnSelectTai) m_btnSelectTai->setColor(m_nSide == kTai ? Color3B::white() : kGrey);
    if (m_btnSelectXiu) m_btnSelectXiu->setColor(m_nSide == kXiu ? Color3B::white() : kGrey);
    // A reply arrives as plain "reply" without naming the invocation it answers, so this flag is
    // how onBetReply tells that a bet is waiting for one.
    m_bAwaitingBetReply = true;
    // The arguments are currency, side and chip value in that order: 10 Bit on Tai is sent as
    // "1,2,10".
    invoke(m_strHubName, names::kSetBetTaiXiu,
           std::to_string(m_nCurrency) + "," + std::to_string(m_nSide) + "," + std::to_string(m_lChipValue));
}

void TaiXiu::touchRank() {
    startListFetch(true, kTopCount, true);
}

void TaiXiu::touchHistory() {
    startListFetch(false, kHistoryCount, true);
}

void TaiXiu::touchClose() {
    closeMiniGame();
}

// Asks for the rooms of the selected currency. With no open connection nothing is sent, which is
// why build and onOpened ask again once there is one.
void TaiXiu::sendGetCurrentRooms() {
    invoke(m_strHubName, names::kGetCurrentRoomsTaiXiu, std::to_string(m_nCurrency));
}

// ---- The message line -------------------------------------------------------------------------------

void TaiXiu::setMessage(const std::string& text) {
    setShown(m_panelGameHistory, false);
    if (!m_lblMessage) return;
    m_lblMessage->setString(text);
    // An earlier message may have faded to nothing, so the opacity is restored before the new
    // fade.
    m_lblMessage->setOpacity(255);
    // Stops the fade of an earlier message; otherwise its endMessage would blank this text too
    // soon.
    m_lblMessage->stopAllActions();
    m_lblMessage->runAction(
        engine::Sequence::create({engine::FadeOut::create(kMessageFadeSeconds),
                                  engine::CallFunc::create(engine::weakCall(*this, &TaiXiu::endMessage))}));
}

void TaiXiu::endMessage() {
    setShown(m_panelGameHistory, true);
    setString(m_lblMessage, "");
}

// ---- Invocations ------------------------------------------------------------------------------------

int TaiXiu::onDataMiniGame(const rapidjson::Value& args, const std::string& method, const std::string& raw) {
    // The handlers get the arguments through a JsonReader, except the bet reply, whose plain value
    // must be tested for being a number, and the two list methods, which pass on the whole message
    // text. A method not named here is ignored.
    const JsonReader arguments(args);
    if (method == hub::kOpened) {
        onOpened();
    } else if (method == names::kCurrentSession) {
        onCurrentSession(arguments);
    } else if (method == names::kCurrentRoomsInfo) {
        onCurrentRoomsInfo(arguments);
    } else if (method == names::kBetOfAccount) {
        onBetOfAccount(arguments);
    } else if (method == names::kCurrentResult) {
        onCurrentResult(arguments);
    } else if (method == names::kResultOfAccount) {
        onResultOfAccount(arguments);
    } else if (method == names::kGameHistory) {
        onGameHistory(arguments);
    } else if (method == "reply") {
        onBetReply(args);
    } else if (method == names::kTaiXiuTopWinner) {
        onListReply(true, kTopCount, 0, raw);
    } else if (method == names::kTaiXiuAccountHistory) {
        onListReply(false, kHistoryCount, 1, raw);
    }
    return 0;
}

// Completes what build left undone when it had to start the connection: the list buttons come
// alive and the rooms are requested.
void TaiXiu::onOpened() {
    for (const auto& button : {m_btnRank, m_btnHistory})
        if (button) button->setTouchEnabled(true);
    sendGetCurrentRooms();
}

void TaiXiu::onCurrentSession(const JsonReader& args) {
    const JsonReader session = args.element(0);
    // A missing or null session leaves the current round and its countdown as they are.
    if (!session.present() || session.value()->IsNull()) return;
    m_lSessionId = session.member("GameSessionID").int64();
    m_nGameStatus = session.member("GameStatus").int32();
    char turn[32];
    std::snprintf(turn, sizeof turn, "%s%lld", "@", static_cast<long long>(m_lSessionId));
    setString(m_lblTurnID, turn);
    // Status 1 is the betting phase. It selects which of the two remaining times is read and is
    // the only phase in which the side buttons accept taps.
    const bool betting = m_nGameStatus == 1;
    m_nRemaining = session.member(betting ? "RemainBetting" : "RemainWaiting").int32();
    for (const auto& side : {m_btnSelectTai, m_btnSelectXiu})
        if (side) side->setTouchEnabled(betting);
    // A new betting phase clears the last round's result. Statuses 0 and 2 turn the countdown red;
    // other values keep the colour it had.
    if (betting) {
        setShown(m_imgBgDice, false);
        setShown(m_imgResult, false);
        setString(m_lblScore, "");
        setColour(m_lblTimerWaiting, kCountdownGreen);
    } else if (m_nGameStatus == 0 || m_nGameStatus == 2) {
        setColour(m_lblTimerWaiting, kCountdownRed);
    }
    setShown(m_bgTimerWaiting, true);
    setString(m_lblTimerWaiting, "00:00");
    // A phase with no time left starts no countdown. If the timer of an earlier phase still runs,
    // tick returns at once because m_nRemaining is not positive.
    if (m_nRemaining >= 1) schedule([this](double dt) { tick(dt); }, 1.0, kCountdown);
}

void TaiXiu::tick(double dt) {
    if (m_nRemaining <= 0) return;
    // The elapsed time is rounded to whole seconds, so a slow frame is made up for: a dt of 1.02
    // takes off 1, a dt of 2.6 takes off 3.
    m_nRemaining -= static_cast<int>(std::lround(dt));
    char text[32];
    // One digit gets a leading zero: 12 gives "00:12" and 9 gives "00:09". A value below zero is
    // replaced by "00:00" further down.
    std::snprintf(text, sizeof text, m_nRemaining > 9 ? "00:%d" : "00:0%d", m_nRemaining);
    setString(m_lblTimerWaiting, text);
    // The test is for equality, so that a countdown passing in one-second steps asks for the
    // player's result once and not on each later tick.
    if (m_nGameStatus == 2 && m_nRemaining == kResultRequestAt) {
        invoke(m_strHubName, names::kGetAccountResultTaiXiu, std::to_string(m_lSessionId));
    } else if (m_nGameStatus == 1 && m_nRemaining <= 5) {
        setColour(m_lblTimerWaiting, kBitColour);
    }
    if (m_nRemaining < 1) {
        setShown(m_bgTimerWaiting, false);
        setString(m_lblTimerWaiting, "00:00");
        unschedule(kCountdown);
    }
}

// Each entry is itself an array with the room as its first element; empty entries are skipped. The
// number in a total's name is the side: 2 is Tai, 1 is Xiu. Rooms of the other currency leave the
// shown totals alone.
void TaiXiu::onCurrentRoomsInfo(const JsonReader& args) {
    for (const JsonReader entry : args.elements()) {
        if (entry.elements().empty()) continue;
        const JsonReader room = entry.element(0);
        const std::string tai = formatDotted(room.member("TotalBetValue2").int64());
        const std::string xiu = formatDotted(room.member("TotalBetValue1").int64());
        setColour(m_lblMoneyUsersTai, amountColour(m_nCurrency));
        setColour(m_lblMoneyUsersXiu, amountColour(m_nCurrency));
        if (room.member("BetType").int32() != m_nCurrency) continue;
        setString(m_lblMoneyUsersTai, tai);
        setString(m_lblMoneyUsersXiu, xiu);
    }
}

void TaiXiu::onBetOfAccount(const JsonReader& args) {
    if (args.elements().empty()) return;
    // The second argument is the new balance. When it is absent or negative the stored balance
    // stays.
    if (const JsonReader balance = args.element(1); balance.present() && balance.int64() >= 0)
        setBalance(m_nCurrency, balance.int64());
    for (const JsonReader bet : args.element(0).elements()) {
        // The list can hold bets of other accounts. For the player's own, the value replaces the
        // label's text and is not added to it.
        if (bet.member("AccountID").int64() != g_nMyAccountId) continue;
        const int side = bet.member("LocationID").int32();
        const auto& label = side == kTai ? m_lblBetValueTai : side == kXiu ? m_lblBetValueXiu : nullptr;
        setString(label, formatDotted(bet.member("BetValue").int32()));
        setColour(label, amountColour(m_nCurrency));
    }
}

void TaiXiu::onCurrentResult(const JsonReader& args) {
    const JsonReader result = args.element(0);
    m_dice = {result.member("Dice1").int32(), result.member("Dice2").int32(), result.member("Dice3").int32()};
    m_nWinningSide = result.member("LocationIDWin").int32();
    // Without a winning side, or with a die below 1, there is no result to show and no roll
    // starts.
    if (m_nWinningSide < 1 || m_dice[0] < 1 || m_dice[1] < 1 || m_dice[2] < 1) return;
    if (!m_imgChen) return;
    engine::Animation roll;
    roll.delayPerFrame = kRollFrameSeconds;
    auto& frames = engine::SpriteFrameCache::instance();
    for (int i = 0; i < kRollFrames; ++i) {
        const std::string file = "MiniGames/dices/dice" + std::to_string(i) + ".png";
        // The animation refers to its frames by name, so each picture must be in the frame cache
        // under its file name. Those already there from an earlier roll are not loaded again.
        if (!frames.getFrame(file))
            if (auto frame = engine::SpriteFrame::createFromFile(file)) frames.addFrame(frame);
        roll.frameNames.push_back(file);
    }
    // Drops a roll still in progress, so that two never lie over each other in the bowl.
    m_imgChen->removeChildByTag(kTagRoll);
    auto sprite = engine::Sprite::create("MiniGames/dices/dice0.png");
    const engine::Size bowl = m_imgChen->getContentSize();
    sprite->setPosition(engine::Vec2(bowl.width / 2, bowl.height / 2));
    m_imgChen->addChild(sprite, 10, kTagRoll);
    // 37 frames of 0.0394737 s take about 1.46 s; only then does endRoll reveal the dice, the sum
    // and the winner.
    sprite->runAction(
        engine::Sequence::create({engine::Animate::create(roll),
                                  engine::CallFunc::create(engine::weakCall(*this, &TaiXiu::endRoll))}));
}

// Works from m_dice and m_nWinningSide as onCurrentResult left them. The sum is computed here, so
// 3, 5 and 6 show "14", but the winner's picture follows the side the server named, not the sum.
void TaiXiu::endRoll() {
    if (m_imgChen) m_imgChen->removeChildByTag(kTagRoll);
    for (size_t i = 0; i < m_imgDice.size(); ++i) {
        setImage(m_imgDice[i], "MiniGames/dices/" + std::to_string(m_dice[i]) + ".png");
        setShown(m_imgDice[i], true);
    }
    setShown(m_imgBgDice, true);
    setString(m_lblScore, std::to_string(m_dice[0] + m_dice[1] + m_dice[2]));
    setImage(m_imgResult, m_nWinningSide == kTai ? "MiniGames/tai.png" : "MiniGames/xiu.png");
    setShown(m_imgResult, true);
}

void TaiXiu::onResultOfAccount(const JsonReader& args) {
    setString(m_lblBetValueTai, "0");
    setString(m_lblBetValueXiu, "0");
    // The chips of accepted bets leave the table whether or not an entry below concerns the
    // player. The vector still holds each sprite while it is taken from its parent, and clear then
    // lets go of them.
    for (const auto& chip : m_chipsOnTable)
        chip->removeFromParent();
    m_chipsOnTable.clear();
    for (const JsonReader entry : args.elements()) {
        if (entry.elements().empty()) continue;
        const JsonReader result = entry.element(0);
        // Only the player's own result for the session on display counts; a result for another
        // round changes neither balance nor win panel.
        if (result.member("AccountID").int64() != g_nMyAccountId ||
            result.member("GameSessionID").int64() != m_lSessionId)
            continue;
        const int currency = result.member("BetType").int32();
        setBalance(currency, result.member("Balance").int64());
        showWin(currency, result.member("PrizeValue").int32());
    }
}

// Rebuilds the whole strip from the list, newest entry first. An empty list keeps the old strip.
// The message is blanked because the strip becomes visible at once.
void TaiXiu::onGameHistory(const JsonReader& args) {
    const JsonReader rows = args.element(0);
    if (rows.elements().empty() || !m_panelGameHistory) return;
    setString(m_lblMessage, "");
    m_panelGameHistory->setVisible(true);
    m_panelGameHistory->removeAllChildren();
    const engine::Size strip = m_panelGameHistory->getContentSize();
    int i = 0;
    for (const JsonReader row : rows.elements()) {
        const bool tai = row.member("LocationIDWin").int32() == kTai;
        const char* file = tai ? (i == 0 ? "MiniGames/tai_history_current.png" : "MiniGames/tai_history.png")
                               : (i == 0 ? "MiniGames/xiu_history_current.png" : "MiniGames/xiu_history.png");
        auto image = engine::Sprite::create(file);
        // With a strip 300 wide and pictures 20 wide, entry 0 is centred at 290, entry 1 at 270
        // and entry 2 at 250.
        const float width = image->getContentSize().width;
        // Entry 0 at the right edge, the older ones to its left.
        const engine::Vec2 at(strip.width - static_cast<float>(i) * width - width / 2, strip.height / 2);
        image->setPosition(at);
        m_panelGameHistory->addChild(image);
        auto sum = Text::create(std::to_string(row.member("DiceSum").int32()), kStripFont, 14);
        sum->setTextColor(tai ? kBitColour : Color3B::black());
        sum->setPosition(at);
        m_panelGameHistory->addChild(sum, 10);
        ++i;
    }
}

void TaiXiu::onBetReply(const rapidjson::Value& reply) {
    // Replies to other invocations, such as the rooms request, come through here as well and are
    // dropped unless a bet is waiting. The flag is cleared first, so one bet takes one reply.
    if (!m_bAwaitingBetReply) return;
    m_bAwaitingBetReply = false;
    // An answer that is not a number cannot be a result code and is reported as a failed bet.
    if (!reply.IsNumber()) {
        setMessage("Đặt không thành công");
        return;
    }
    const int64_t code = JsonReader(reply).int64();
    setMessage(betMessage(code));
    if (code >= 0) flyChip();
}

void TaiXiu::flyChip() {
    if (!m_panelSelectBetValue) return;
    const auto& side = m_nSide == kTai ? m_btnSelectTai : m_btnSelectXiu;
    auto chip = engine::Sprite::create(m_nCurrency == BIT ? "bit.png" : "bac.png");
    // The chips' own space (all eight share a parent) to the chip panel's.
    const engine::Node* chips = m_btnBetValue[0] ? m_btnBetValue[0]->getParent() : nullptr;
    // Goes through world space because chip buttons and flying chip have different parents. If the
    // first chip button is missing, the stored position is used as it is.
    const engine::Vec2 start =
        chips ? m_panelSelectBetValue->convertToNodeSpace(chips->convertToWorldSpace(m_chipStart))
              : m_chipStart;
    chip->setPosition(start);
    chip->setScale(kChipScale);
    m_panelSelectBetValue->addChild(chip, 10);
    if (side)
        chip->runAction(
            engine::MoveTo::create(kChipFlightSeconds, positionIn(*side, *m_panelSelectBetValue)));
    // Remembered so that onResultOfAccount can remove it; until then the chip stays lying on its
    // side.
    m_chipsOnTable.push_back(chip);
}

void TaiXiu::showWin(int currency, int64_t prize) {
    // A round without winnings opens no panel.
    if (prize == 0 || !m_panelWin) return;
    char win[64];
    std::snprintf(win, sizeof win, "+%s %s", formatDotted(prize).c_str(), currency == BIT ? "BIT" : "BẠC");
    setString(m_lblMoneyWin, win);
    setColour(m_lblMoneyWin, amountColour(currency));
    m_panelWin->setVisible(true);
    if (m_imgWin) {
        // Without this a second win during the first would add another endless rotation and the
        // picture would spin faster.
        m_imgWin->stopAllActions();
        m_imgWin->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 360)));
    }
    // endWin hides the panel after kWinSeconds.
    scheduleOnce([this](double) { endWin(); }, kWinSeconds, kWinTimer);
    if (m_lblMoneyWin) {
        // The amount starts almost invisible and grows to full size in 0.3 s.
        m_lblMoneyWin->setScale(0.01f);
        m_lblMoneyWin->runAction(engine::ScaleTo::create(0.3, 1));
    }
}

void TaiXiu::endWin() {
    setShown(m_panelWin, false);
    // The rotation repeats forever, so it has to be stopped here or it would go on behind the
    // hidden panel.
    if (m_imgWin) m_imgWin->stopAllActions();
}
