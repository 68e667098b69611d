/*
 * Plays a higher-or-lower card game against the server: play, guess and take all leave through
 * SetBetHiLo, and the answers come in through onDataMiniGame. A bet's answer is stored by
 * onBetReply, animated by roll and settled by showResult, which goes on with a countdown, shows a
 * jackpot or leaves a lost turn to reset. m_nStep, 0 without a turn, and m_nStepKind, what the
 * last bet asked for, steer all this, so both must be right before a bet leaves. After a reconnect
 * onAccountInfo rebuilds the turn from the server's account.
 */
#include "minigames/HiLo.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/DottedNumber.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/action/CallFunc.h"
#include "engine/action/FadeTo.h"
#include "engine/action/MoveBy.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "minigames/PanelParts.h"
#include "minigames/Popup.h"
#include "net/CWebSocketConnection.h"
#include "net/Http.h"
#include "net/ProtocolNames.h"

namespace {

using engine::Color3B;
using engine::ui::Text;
using engine::ui::TouchPhase;
using engine::ui::Widget;
using panelparts::setColour;
using panelparts::setShown;
using panelparts::setString;
using panelparts::setTouchable;

constexpr Color3B kGrey{104, 104, 104};
constexpr Color3B kBitColour{225, 221, 81};

constexpr const char* kCountdownTimer = "countdown";
constexpr const char* kWinTimer = "win";
constexpr const char* kLostTimer = "lost";
constexpr const char* kAceName = "ACES_CARD_%d";

constexpr int kTopCount = 10;
constexpr int kHistoryCount = 15;
constexpr int kTopPopup = 4;
constexpr int kHistoryPopup = 5;

// Where the strip's cards sit: the first at kStripX, one card width apart; the dealt one after the
// thirteen random ones, so that moving the strip by thirteen widths brings it where the first began.
constexpr float kStripX = 44.5f;
constexpr float kStripY = 62.5f;

// Room labels and stakes, room 0 to 4, by currency (Bit, then Bac).
constexpr const char* kRoomLabels[2][HiLo::kRoomCount] = {
    {"1K", "10K", "50K", "100K", "500K"},
    {"10K", "100K", "500K", "1M", "5M"},
};
constexpr int kRoomValues[2][HiLo::kRoomCount] = {
    {1000, 10000, 50000, 100000, 500000},
    {10000, 100000, 500000, 1000000, 5000000},
};

constexpr const char* kPressPlay = "Bấm nút \"Play\" để chơi";

size_t tableOf(int currency) {
    return currency == BIT ? 0 : 1;
}

Color3B amountColour(int currency) {
    return currency == BIT ? kBitColour : Color3B::white();
}

// The rank is card % 13 and 12 is the ace, so the aces are 12, 25, 38 and 51. The range test keeps
// out -1, which reset leaves in m_nCardId.
bool isAce(int card) {
    return card >= 0 && card <= 51 && card % 13 == 12;
}

// The chosen one of a group white and not touchable, the others grey and touchable when `open`.
void choose(const std::shared_ptr<Widget>& widget, bool chosen, bool open = true) {
    if (!widget) return;
    widget->setColor(chosen ? Color3B::white() : kGrey);
    widget->setTouchEnabled(!chosen && open);
}

// A member read only when it is a floating-point JSON number ("2" is skipped, "2.0" read).
void readFloat(const JsonReader& member, float& into) {
    if (member.present() && member.value()->IsDouble()) into = static_cast<float>(member.number());
}

// The target keeps its old value when the member is missing or no number, so a caller can set a
// default beforehand, as onBetReply does with -1 for the balance. Targets of 8 bytes are read as
// int64, others as int32.
template <class T>
void readInt(const JsonReader& member, T& into) {
    if (member.present() && member.value()->IsNumber()) {
        if constexpr (sizeof(T) == 8) {
            into = member.int64();
        } else {
            into = member.int32();
        }
    }
}

// The first argument of an invocation when it is an object with a numeric "responseStatus".
bool statusObject(const JsonReader& args, JsonReader& first) {
    first = args.element(0);
    if (!first.isObject()) return false;
    const JsonReader status = first.member("responseStatus");
    return status.present() && status.value()->IsNumber();
}

// The numbers of a comma-separated list; what is no number is skipped.
std::vector<int> cardList(const std::string& text) {
    std::vector<int> cards;
    size_t at = 0;
    // For "12,x,25" the items are 12, x and 25; strtol stops before the end of x, so 12 and 25
    // remain. The <= lets an empty text or a trailing comma give one last empty item, which is
    // dropped below. The last item moves at to size + 1, which ends the loop.
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(at, comma - at);
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        if (!item.empty() && end && *end == '\0') cards.push_back(static_cast<int>(value));
        at = comma + 1;
    }
    return cards;
}

// A point of `from`'s own space in `to`'s space.
engine::Vec2 pointIn(const engine::Node& from, engine::Vec2 point, const engine::Node& to) {
    return to.convertToNodeSpace(from.convertToWorldSpace(point));
}

// A widget's position in `to`'s space.
engine::Vec2 positionIn(const Widget& widget, const engine::Node& to) {
    // A position is given in the parent's space, so the parent converts it and not the widget
    // itself.
    const engine::Node* parent = widget.getParent();
    return parent ? pointIn(*parent, widget.getPosition(), to) : widget.getPosition();
}

}  // namespace

std::shared_ptr<HiLo> HiLo::create() {
    auto game = std::make_shared<HiLo>();
    game->build();
    return game;
}

// ---- The tables -----------------------------------------------------------------------------------

engine::Rect HiLo::cardCell(int card) {
    // Aces stand in column 0 and the other ranks one column further right than their number; kRows
    // gives the row of each thirteen. Card 25 has rank 12 and 25 / 13 = 1, so column 0, row 2;
    // card 0 gives column 1, row 3. A number outside 0 to 51 keeps these starting values, the cell
    // card 29 has.
    int column = 4;
    int row = 0;
    if (card >= 0 && card <= 51) {
        const int rank = card % 13;
        constexpr int kRows[] = {3, 2, 0, 1};
        column = rank == 12 ? 0 : rank + 1;
        row = kRows[card / 13];
    }
    return engine::Rect(static_cast<float>(column * kCardWidth), static_cast<float>(row * kCardHeight),
                        kCardWidth, kCardHeight);
}

std::string HiLo::countdownText(int seconds) {
    // The minutes are written as 00 or 01: 9 gives 00:09, 65 gives 01:05 and 75 gives 01:15. tick,
    // the caller, passes 0 in place of a negative number.
    char text[16];
    if (seconds < 10) {
        std::snprintf(text, sizeof text, "00:0%d", seconds);
    } else if (seconds < 60) {
        std::snprintf(text, sizeof text, "00:%d", seconds);
    } else if (seconds < 70) {
        std::snprintf(text, sizeof text, "01:0%d", seconds - 60);
    } else {
        std::snprintf(text, sizeof text, "01:%d", seconds - 60);
    }
    return text;
}

// Status -215 gives an empty text, which clears the message line; codes without a case of their
// own share the default.
const char* HiLo::betMessage(int status) {
    switch (status) {
        case -207:
            return "Hết thời gian đặt";
        case -212:
            return "Đặt cửa không hợp lệ.";
        case -214:
            return "Phòng không đúng";
        case -215:
            return "";
        case -216:
            return "Không hợp lệ.";
        case -99:
            return "Lỗi hệ thống";
        case -51:
            return "Tài khoản không đủ.";
        default:
            return "Đặt không thành công";
    }
}

// Null lets the move go ahead; a text is shown in its place. Play needs step 0, a guess a running
// turn, and a take step 2 or more: at step 1 the player reads that it is too early, at step 0 that
// Play comes first.
const char* HiLo::refusal(Move move, int step) {
    switch (move) {
        case Move::Play:
            return step < 1 ? nullptr : "Không hợp lệ.";
        case Move::Higher:
        case Move::Lower:
            return step > 0 ? nullptr : kPressPlay;
        case Move::NewTurn:
            if (step > 1) return nullptr;
            return step == 1 ? "Chưa thể sang lượt mới" : kPressPlay;
    }
    return nullptr;
}

// ---- Building ------------------------------------------------------------------------------------

void HiLo::build() {
    auto& root = buildGame(minigame::kCardSlot, kLayout, kRoot);
    auto find = [&root](const char* name) { return root.getChildByNameRecursive(name); };
    auto text = [&root](const char* name) { return root.getChildByNameRecursive<Text>(name); };
    m_panelGame = find("panelGame");
    m_panelPlay = bindSilentClick(root, "panelPlay", *this, &HiLo::touchPlay);
    m_panelCards = find("panelCards");
    m_imgBgUp = find("imgBgUp");
    m_imgBgDown = find("imgBgDown");
    m_imgBgCurrentValue = find("imgBgCurrentValue");
    m_lblBetRateUp = text("lblBetRateUp");
    m_lblBetRateDown = text("lblBetRateDown");
    m_lblCurrentValue = text("lblCurrentValue");
    m_lblJackPot = text("lblJackPot");
    m_lblTurnID = text("lblTurnID");
    m_lblTimer = text("lblTimer");
    m_lblMessage = text("lblMessage");
    m_btnRank = bindSilentClick(root, "btnRank", *this, &HiLo::touchRank);
    m_btnHistory = bindSilentClick(root, "btnHistory", *this, &HiLo::touchHistory);
    setShown(find("btnHelp"), false);
    bindSilentClick(root, "btnClose", *this, &HiLo::touchClose);
    m_btnSao = bindSilentClick(root, "btnSao", *this, &HiLo::touchBit);
    m_btnDa = bindSilentClick(root, "btnDa", *this, &HiLo::touchBac);
    m_btnUp = bindSilentClick(root, "btnUp", *this, &HiLo::touchUp);
    m_btnDown = bindSilentClick(root, "btnDown", *this, &HiLo::touchDown);
    m_btnLuotMoi = bindSilentClick(root, "btnLuotMoi", *this, &HiLo::touchNewTurn);
    for (int i = 0; i < kRoomCount; ++i)
        m_btnRoom[i] =
            bindSilentClick(root, ("btnRoom" + std::to_string(i)).c_str(), *this, &HiLo::touchRoom);
    m_panelWin = find("panelWin");
    m_imgWin = find("imgWin");
    m_lblJackPotWin = text("lblJackPotWin");
    m_lblMoneyWin = text("lblMoneyWin");
    for (int i = 0; i < kMaxAces; ++i) {
        // Kept in panelGame's space, because collectAce adds the flying aces to that panel.
        const auto slot = find(("imgCardBonus_" + std::to_string(i)).c_str());
        if (slot && m_panelGame) m_aceSlots[i] = positionIn(*slot, *m_panelGame);
    }
    // Noted before a roll first moves the strip, so that roll and showDealtCard can put it back.
    if (m_panelCards) m_stripHome = m_panelCards->getPosition();

    for (const auto& image : {m_imgBgUp, m_imgBgDown, m_imgBgCurrentValue, m_panelWin})
        setShown(image, false);
    setShown(m_lblJackPotWin, false);
    for (const auto& label : {m_lblBetRateUp, m_lblBetRateDown, m_lblCurrentValue, m_lblJackPot, m_lblTurnID,
                              m_lblMessage, m_lblMoneyWin})
        setString(label, "");
    setString(m_lblTimer, "02:00");
    if (m_panelGame) enablePanelDrag(*m_panelGame);

    selectRoom(0);
    titleRooms();
    enableGuesses(false);
    colourNewTurn(false);
    touchableNewTurn(false);
    // Sets the currency and then room 0 once more, since the stake comes from the currency's
    // table. Its selectRoom makes the other rooms touchable, so enableRooms(false) has to follow.
    touchBit();
    setTouchable(m_panelPlay, false);
    enableRooms(false);

    // With the shared socket already in state 1 the game registers itself and calls onOpened
    // directly. Otherwise the controls stay locked until the hub's opened message leads to the
    // same method.
    if (g_miniGameWebSocket && g_miniGameWebSocket->getState() == 1) {
        registerWebsocketEvent();
        onOpened();
    } else {
        setMessage("Đang vào game...", false);
        miniGameWebSocketConnect(minigame::kCardSlot.id);
    }
}

// ---- Rooms, currencies and the controls ----------------------------------------------------------------

void HiLo::selectRoom(int index) {
    // The index counts from 0 and m_nRoomId from 1: in BIT, index 2 gives room id 3 and a stake of
    // 50000. Callers keep it within 0 to kRoomCount - 1. The jackpot is asked for again because
    // the request names both currency and room.
    for (int i = 0; i < kRoomCount; ++i)
        choose(m_btnRoom[i], i == index);
    m_nRoomId = index + 1;
    m_nRoomValue = kRoomValues[tableOf(m_nCurrency)][index];
    showCurrentValue(m_nRoomValue);
    invoke(m_strHubName, minigame::kGetJackpotCardSlot,
           std::to_string(m_nCurrency) + "," + std::to_string(m_nRoomId));
}

void HiLo::titleRooms() {
    for (int i = 0; i < kRoomCount; ++i)
        if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(m_btnRoom[i]))
            button->setTitleText(kRoomLabels[tableOf(m_nCurrency)][i]);
}

void HiLo::selectCurrency(int currency) {
    m_nCurrency = currency;
    setColour(m_lblMoneyWin, amountColour(currency));
    titleRooms();
    choose(m_btnSao, currency == BIT);
    choose(m_btnDa, currency == BAC);
}

// The chosen room stays white and untouchable either way; the argument opens or shuts the others,
// together with the rank and history buttons.
void HiLo::enableRooms(bool enabled) {
    for (int i = 0; i < kRoomCount; ++i)
        choose(m_btnRoom[i], i == m_nRoomId - 1, enabled);
    setTouchable(m_btnRank, enabled);
    setTouchable(m_btnHistory, enabled);
}

void HiLo::enableGuess(const std::shared_ptr<Widget>& button, bool enabled) {
    if (!button) return;
    button->setTouchEnabled(enabled);
    button->setColor(enabled ? Color3B::white() : kGrey);
}

void HiLo::enableGuesses(bool enabled) {
    enableGuess(m_btnUp, enabled);
    enableGuess(m_btnDown, enabled);
}

void HiLo::colourNewTurn(bool white) {
    if (m_btnLuotMoi) m_btnLuotMoi->setColor(white ? Color3B::white() : kGrey);
}

void HiLo::touchableNewTurn(bool touchable) {
    setTouchable(m_btnLuotMoi, touchable);
}

void HiLo::setMessage(const std::string& text, bool fade) {
    if (!m_lblMessage) return;
    // An earlier message may still be fading or have left the label transparent, so its action is
    // stopped and the opacity restored along with the new text.
    m_lblMessage->stopAllActions();
    m_lblMessage->setString(text);
    m_lblMessage->setOpacity(255);
    if (fade) m_lblMessage->runAction(engine::FadeOut::create(kMessageFadeSeconds));
}

void HiLo::showTurnId(int64_t turnId) {
    if (turnId <= 0) {
        setString(m_lblTurnID, "");
        return;
    }
    std::string text = "@";  // appended: GCC 12 takes "@" + text for an overlapping copy
    text += std::to_string(turnId);
    setString(m_lblTurnID, text);
}

void HiLo::showCurrentValue(int64_t value) {
    setString(m_lblCurrentValue, formatDotted(value));
    setColour(m_lblCurrentValue, amountColour(m_nCurrency));
    setShown(m_imgBgCurrentValue, true);
}

void HiLo::showRates() {
    const struct {
        float rate;
        const std::shared_ptr<Widget>& background;
        const std::shared_ptr<Text>& label;
        const std::shared_ptr<Widget>& button;
    } sides[] = {{m_fRateUp, m_imgBgUp, m_lblBetRateUp, m_btnUp},
                 {m_fRateDown, m_imgBgDown, m_lblBetRateDown, m_btnDown}};
    for (const auto& side : sides) {
        // The label shows an amount, not the rate: 1.5 on a bet value of 1000 gives 1500, with
        // fractions cut off. A side whose amount comes to 0 cannot be guessed, so its button turns
        // grey and untouchable.
        const int amount = static_cast<int>(side.rate * static_cast<float>(m_nBetValue));
        setShown(side.background, true);
        setShown(side.label, true);
        setString(side.label, formatDotted(amount));
        setColour(side.label, amountColour(m_nCurrency));
        enableGuess(side.button, amount > 0);
    }
}

// ---- Buttons --------------------------------------------------------------------------------------

void HiLo::touchPlay() {
    if (const char* refused = refusal(Move::Play, m_nStep)) return setMessage(refused, true);
    // m_nStepKind is not set here: reset leaves it at kPlay when a turn ends, and that makes this
    // bet an opening one.
    SetBetHiLo();
}

void HiLo::touchUp() {
    if (const char* refused = refusal(Move::Higher, m_nStep)) return setMessage(refused, true);
    m_nDirection = 1;
    m_nStepKind = kGuess;
    SetBetHiLo();
}

void HiLo::touchDown() {
    if (const char* refused = refusal(Move::Lower, m_nStep)) return setMessage(refused, true);
    m_nDirection = 0;
    m_nStepKind = kGuess;
    SetBetHiLo();
}

void HiLo::touchNewTurn() {
    if (const char* refused = refusal(Move::NewTurn, m_nStep)) return setMessage(refused, true);
    m_nStepKind = kTake;
    SetBetHiLo();
}

void HiLo::touchBit() {
    setColour(m_lblMoneyWin, kBitColour);
    if (m_nStep > 0) return setMessage("Đang chơi không thể chuyển", true);
    selectCurrency(BIT);
    selectRoom(0);
}

void HiLo::touchBac() {
    setColour(m_lblMoneyWin, Color3B::white());
    if (m_nStep > 0) return setMessage("Đang chơi không thể chuyển", true);
    selectCurrency(BAC);
    selectRoom(0);
}

void HiLo::touchRoom(Widget* sender) {
    sender->setColor(Color3B::white());
    sender->setTouchEnabled(false);
    if (m_nStep > 0) return setMessage("Đổi mệnh giá sau khi hết lượt.", true);
    const std::string& name = sender->getName();
    // The last character of the widget's name is the room: btnRoom3 gives 3, which selectRoom
    // turns into room id 4. An empty name, or one that does not end in a valid room digit, falls
    // outside the range and is ignored.
    const int index = name.empty() ? -1 : name.back() - '0';
    if (index >= 0 && index < kRoomCount) selectRoom(index);
}

void HiLo::touchRank() {
    startListFetch(true, kTopCount, false);
}

void HiLo::touchHistory() {
    m_strFirstListReply.clear();
    if (getAccountHistory(BIT, m_nGameId, kHistoryCount)) addLoading(*this);
}

void HiLo::touchClose() {
    closeMiniGame();
}

// Callers set m_nStepKind first, and m_nDirection for a guess. The play, guess, new-turn and room
// controls are locked while the answer is awaited, because onBetReply reads it by the m_nStepKind
// of this bet. showResult, reset or a reconnect opens them again.
void HiLo::SetBetHiLo() {
    // A reset still waiting from a lost turn would otherwise fire later and wipe the turn this bet
    // belongs to.
    unschedule(kLostTimer);
    setTouchable(m_panelPlay, false);
    touchableNewTurn(false);
    enableGuesses(false);
    enableRooms(false);
    colourNewTurn(false);
    stopCountdown();
    m_nCountdown = 0;
    setString(m_lblTimer, "02:00");
    const bool sent = invoke(m_strHubName, minigame::kSetBetCardSlot,
                             std::to_string(m_nCurrency) + "," + std::to_string(m_nStepKind) + "," +
                                 std::to_string(m_nDirection) + "," + std::to_string(m_nRoomId));
    // The jackpot's turn is over on the server already: a take that cannot leave ends it here.
    if (!sent && m_bEndingJackpot) reset();
}

void HiLo::autoGuess() {
    // A side without a rate is avoided: up 0 and down 1.8 gives direction 0, lower. When both
    // sides have a rate, or neither has, the draw picks one.
    if (m_fRateDown <= 0 && m_fRateUp > 0) {
        m_nDirection = 1;
    } else if (m_fRateDown > 0 && m_fRateUp <= 0) {
        m_nDirection = 0;
    } else {
        m_nDirection = engine::Random::instance().range(0, 1);
    }
    m_nStepKind = kGuess;
    SetBetHiLo();
}

// ---- Invocations ------------------------------------------------------------------------------------

int HiLo::onDataMiniGame(const rapidjson::Value& args, const std::string& method, const std::string& raw) {
    const JsonReader arguments(args);
    if (method == hub::kOpened) {
        onOpened();
    } else if (method == hub::kClosed) {
        onClosed();
    } else if (method == minigame::kJackpotCardSlot) {
        onJackpot(arguments);
    } else if (method == minigame::kResultCardSlotAccountInfo) {
        onAccountInfo(arguments);
    } else if (method == minigame::kResultCardSlotSetBet) {
        onBetReply(arguments);
    } else if (method == minigame::kCardSlotTopWinner) {
        onListReply(true, kTopCount, kTopPopup, raw);
    } else if (method == minigame::kCardSlotAccountHistory) {
        removeLoading(*this);
        addChild(Popup::create(kHistoryPopup, raw, ""), kZOrderPopup);
    }
    return 0;
}

// Also the way back after a lost connection. The controls open at once, and the answer to the
// account request then settles them: onAccountInfo resets the screen when no turn runs and
// restores a running one.
void HiLo::onOpened() {
    invoke(m_strHubName, minigame::kGetJackpotCardSlot,
           std::to_string(m_nCurrency) + "," + std::to_string(m_nRoomId));
    invoke(m_strHubName, minigame::kGetAccountInfoCardSlot, "");
    setMessage("", false);
    setTouchable(m_panelPlay, true);
    touchableNewTurn(true);
    enableGuesses(true);
    enableRooms(true);
    colourNewTurn(true);
}

// The turn's own state, such as m_nStep, is left alone, so that onAccountInfo can tell after the
// reconnect whether the turn shown here has ended meanwhile.
void HiLo::onClosed() {
    setMessage("Mất kết nối, đang kết nối lại...", false);
    enableGuesses(false);
    enableRooms(false);
    colourNewTurn(false);
    touchableNewTurn(false);
    setTouchable(m_panelPlay, false);
}

void HiLo::onJackpot(const JsonReader& args) {
    const JsonReader first = args.element(0);
    if (!first.isObject()) return;
    setColour(m_lblJackPot, amountColour(m_nCurrency));
    setString(m_lblJackPot, formatDotted(first.member("Jackpot").int64()));
}

void HiLo::onAccountInfo(const JsonReader& args) {
    JsonReader info;
    if (!statusObject(args, info)) return reset();
    if (info.member("responseStatus").int64() < 0) return;
    // Noted before the next line overwrites m_nStep with the server's step.
    const bool turnShown = m_nStep > 0;
    readInt(info.member("currentStep"), m_nStep);
    if (m_nStep <= 0) {
        // The turn shown here is over on the server (its step ran out while the take could not
        // leave): the prize was paid there, and this message holds no balance; the portal's does.
        if (turnShown) askBalance();
        return reset();
    }
    // At step 1 the button is grey yet touchable, so that a touch brings up the text saying the
    // turn cannot be left yet.
    colourNewTurn(m_nStep != 1);
    touchableNewTurn(true);
    enableGuesses(true);
    m_nStepKind = kGuess;

    int64_t turnId = 0;
    if (const JsonReader turn = info.member("currentTurnId"); turn.present() && turn.value()->IsNumber()) {
        turnId = turn.int64();
        showTurnId(turnId);
    }
    if (const JsonReader value = info.member("currentBetValue"); value.present() && value.value()->IsNumber())
        m_nBetValue = value.int32();
    if (const JsonReader room = info.member("currentRoomId"); room.present() && room.value()->IsNumber()) {
        const int id = room.int32();
        if (id >= 1 && id <= kRoomCount) selectRoom(id - 1);
    }
    if (const JsonReader type = info.member("currentBetType"); type.present() && type.value()->IsNumber())
        selectCurrency(type.int32() == BIT ? BIT : BAC);
    // During a turn the current value is the prize riding, in the turn's currency.
    showCurrentValue(m_nBetValue);
    readFloat(info.member("betRateUp"), m_fRateUp);
    readFloat(info.member("betRateDown"), m_fRateDown);
    showRates();

    // The last number is taken as the current card: for "3,40,7" card 7 is shown, without a roll.
    if (const std::vector<int> cards = cardList(info.member("currentCardData").text()); !cards.empty()) {
        m_nCardId = cards.back();
        showDealtCard(m_nCardId);
    }
    for (const int ace : cardList(info.member("currentAces").text()))
        collectAce(ace);

    const JsonReader remain = info.member("remainTime");
    const int remaining = remain.present() && remain.value()->IsNumber() ? remain.int32() : 0;
    if (remaining > 0) {
        startCountdown(remaining);
    } else if (turnId > 0) {
        // The turn has an id but no time left, so the choice tick makes at 0 is made here: a guess
        // at step 1, where refusal would not allow a take, and a take from step 2 on.
        if (m_nStep == 1) {
            autoGuess();
        } else {
            m_nStepKind = kTake;
            SetBetHiLo();
        }
    }
    // Comes last because selectRoom above makes the other rooms touchable, and the room must not
    // change during a turn.
    enableRooms(false);
}

void HiLo::askBalance() {
    if (g_nMyAccountId == 0) return;
    // Noted because the player may switch currency before the portal answers; onAccountReply
    // writes the balance to this one.
    m_nSettledCurrency = m_nCurrency;
    Http::httpGet(Http::completionFor(*this, &HiLo::onAccountReply), g_szPortal + config::text({"accInfo"}),
                  kAccountTag, Http::Cookie::Sent);
}

void HiLo::onAccountReply(std::shared_ptr<engine::HttpResponse> response) {
    const rapidjson::Document document = JsonReader::parse(Http::getJson(response));
    if (document.HasParseError() || !document.IsObject()) return;
    const JsonReader account(document);
    // The account may have changed between request and reply, so only a balance of the account now
    // held is shown.
    if (g_nMyAccountId == 0 || account.member("AccountID").int64() != g_nMyAccountId) return;
    const JsonReader balance = account.member(m_nSettledCurrency == BIT ? "TotalBit" : "TotalBac");
    if (balance.present() && balance.value()->IsNumber()) setBalance(m_nSettledCurrency, balance.int64());
}

void HiLo::onBetReply(const JsonReader& args) {
    JsonReader reply;
    if (!statusObject(args, reply)) return;
    const int64_t status = reply.member("responseStatus").int64();
    if (status < 0) {
        m_bEndingJackpot = false;
        // reset leaves the message label alone, so this text stays readable while the turn is
        // cleared.
        setMessage(betMessage(static_cast<int>(status)), true);
        return reset();
    }
    if (m_nStepKind == kTake) {
        // The prize is paid: the wallet as the server holds it now.
        int64_t balance = -1;
        readInt(reply.member("balance"), balance);
        if (balance >= 0) setBalance(m_nCurrency, balance);
        if (!m_bEndingJackpot) showWin(false);
        return reset();
    }
    readInt(reply.member("prizeValue"), m_nPrizeValue);
    readInt(reply.member("betValue"), m_nBetValue);
    readInt(reply.member("step"), m_nStep);
    readInt(reply.member("isJackpot"), m_nIsJackpot);
    readFloat(reply.member("betRateUp"), m_fRateUp);
    readFloat(reply.member("betRateDown"), m_fRateDown);
    // Held back until showResult, so that the wallet does not give the outcome away while the
    // strip is rolling.
    readInt(reply.member("balance"), m_lBalance);
    showTurnId(reply.member("turnId").int64());
    const JsonReader card = reply.member("cardId");
    if (!card.present() || !card.value()->IsNumber()) return;
    m_nCardId = card.int32();
    roll();
}

// ---- The roll and its result ------------------------------------------------------------------------

std::shared_ptr<engine::Sprite> HiLo::cardSprite(int card) const {
    auto sprite = engine::Sprite::create(kCardSheet);
    sprite->setTextureRect(cardCell(card));
    return sprite;
}

void HiLo::roll() {
    if (!m_panelCards) return showResult();
    // The last roll left the strip shifted to the left with its cards still on it, so it is
    // stopped, put back and emptied before the new cards are laid out.
    m_panelCards->stopAllActions();
    m_panelCards->setPosition(m_stripHome);
    m_panelCards->removeAllChildren();
    auto& random = engine::Random::instance();
    for (int k = 0; k <= kStripCards; ++k) {
        // Thirteen cells at random, then the card dealt.
        const int column = random.range(0, 12);
        const int row = random.range(0, 3);
        auto sprite = k < kStripCards ? engine::Sprite::create(kCardSheet) : cardSprite(m_nCardId);
        if (k < kStripCards)
            sprite->setTextureRect(engine::Rect(static_cast<float>(column * kCardWidth),
                                                static_cast<float>(row * kCardHeight), kCardWidth,
                                                kCardHeight));
        sprite->setPosition(engine::Vec2(kStripX + static_cast<float>(kCardWidth * k), kStripY));
        m_panelCards->addChild(sprite);
    }
    m_bRolling = true;
    m_panelCards->runAction(engine::Sequence::create(
        {engine::MoveBy::create(kRollSeconds, engine::Vec2(-static_cast<float>(kCardWidth * kStripCards), 0)),
         engine::CallFunc::create(engine::weakCall(*this, &HiLo::showResult))}));
}

// Settles what onBetReply stored once the strip has stopped. A jackpot shows the win and leaves
// endWin to close the turn, a prize above 0 keeps the turn going with a new countdown, and no
// prize loses it.
void HiLo::showResult() {
    m_bRolling = false;
    if (m_panelPlay) m_panelPlay->removeChildByTag(kTagPlay);
    if (isAce(m_nCardId)) collectAce(m_nCardId);
    setBalance(m_nCurrency, m_lBalance);
    if (m_nIsJackpot == 1) {
        showWin(true);
    } else if (m_nPrizeValue > 0) {
        showCurrentValue(m_nPrizeValue);
        colourNewTurn(m_nStep > 1);
        enableRooms(m_nStep < 1);
        showRates();
        touchableNewTurn(true);
        m_nStepKind = kGuess;
        startCountdown(kStepSeconds);
    } else {
        colourNewTurn(false);
        touchableNewTurn(false);
        setMessage("Bạn đã thua.", true);
        // The wait lets the losing card and the message be seen; the game controls stay locked
        // until then.
        scheduleOnce([this](double) { reset(); }, kLostResetSeconds, kLostTimer);
    }
}

void HiLo::collectAce(int card) {
    // m_nAcesShown is both the next free slot and the number in the sprite's name, so this limit
    // also keeps the index within m_aceSlots. reset finds the sprites by those names, the first
    // being ACES_CARD_0.
    if (!isAce(card) || m_nAcesShown >= kMaxAces || !m_panelGame) return;
    auto ace = cardSprite(card);
    char name[32];
    std::snprintf(name, sizeof name, kAceName, m_nAcesShown);
    ace->setName(name);
    engine::Vec2 start;
    if (m_panelPlay) {
        const engine::Size size = m_panelPlay->getContentSize();
        start = pointIn(*m_panelPlay, engine::Vec2(size.width / 2, size.height / 2), *m_panelGame);
    }
    ace->setPosition(start);
    ace->setScale(1.0f);
    ace->runAction(engine::Spawn::create({engine::MoveTo::create(kAceFlightSeconds, m_aceSlots[m_nAcesShown]),
                                          engine::ScaleTo::create(kAceFlightSeconds, kAceScale)}));
    m_panelGame->addChild(ace, 1);
    ++m_nAcesShown;
}

void HiLo::showDealtCard(int card) {
    if (!m_panelCards) return;
    // Shows the card of a resumed turn without a roll. The strip has to be stopped and back home,
    // or the card would not stand in its middle.
    m_panelCards->stopAllActions();
    m_panelCards->setPosition(m_stripHome);
    m_panelCards->removeAllChildren();
    auto sprite = cardSprite(card);
    const engine::Size size = m_panelCards->getContentSize();
    sprite->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    m_panelCards->addChild(sprite);
}

// ---- The countdown ------------------------------------------------------------------------------------

void HiLo::startCountdown(int seconds) {
    // A start of 0 or less is left out, because tick takes a second off first and would then act
    // at its first call.
    if (seconds <= 0) return;
    m_nCountdown = seconds;
    schedule([this](double) { tick(); }, 1.0, kCountdownTimer);
}

void HiLo::stopCountdown() {
    unschedule(kCountdownTimer);
}

void HiLo::tick() {
    // Taken off before the text is written, so a start of 20 first shows 00:19. At 0 the timer is
    // stopped before the bet leaves, and the turn goes on without the player: from step 2 the
    // prize is taken, before that a side is guessed.
    --m_nCountdown;
    setString(m_lblTimer, countdownText(m_nCountdown < 0 ? 0 : m_nCountdown));
    if (m_nCountdown > 0) return;
    stopCountdown();
    if (m_nStep > 1) {
        m_nStepKind = kTake;
        SetBetHiLo();
    } else {
        autoGuess();
    }
}

// ---- The win and the reset -------------------------------------------------------------------------------

void HiLo::showWin(bool jackpot) {
    if (m_nPrizeValue < 1) return setMessage("Bạn đã thua.", true);
    // With no plate to show, endWin still has to run, as a jackpot needs the take it sends.
    if (!m_panelWin) return endWin();
    m_panelWin->setVisible(true);
    if (m_imgWin) {
        m_imgWin->stopAllActions();
        m_imgWin->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 360)));
    }
    scheduleOnce([this](double) { endWin(); }, kWinSeconds, kWinTimer);
    if (m_lblJackPotWin) {
        m_lblJackPotWin->setVisible(jackpot);
        if (jackpot) {
            m_lblJackPotWin->setScale(0.01f);
            m_lblJackPotWin->runAction(engine::ScaleTo::create(kBannerSeconds, 1));
        }
    }
    if (m_lblMoneyWin) {
        m_lblMoneyWin->setPosition(engine::Vec2(m_lblMoneyWin->getPosition().x, jackpot ? 20.f : 40.f));
        char win[64];
        std::snprintf(win, sizeof win, "+%s %s", formatDotted(m_nPrizeValue).c_str(),
                      m_nCurrency == BIT ? "BIT" : "BẠC");
        m_lblMoneyWin->setString(win);
        // Grown to its size, or less when a long amount would pass the plate's rim.
        const float room = m_panelWin->getContentSize().width - kWinRim;
        const float width = m_lblMoneyWin->getContentSize().width;
        m_lblMoneyWin->setScale(0.01f);
        // With 300 of room, an amount 400 wide grows only to 0.75, and one that fits grows to 1.
        m_lblMoneyWin->runAction(engine::ScaleTo::create(kBannerSeconds, width > room ? room / width : 1.f));
    }
}

// After an ordinary take, reset has already put m_nIsJackpot back to 0, so only the plate goes.
// After a jackpot it is still 1 and a take is sent; the flag makes onBetReply skip a second plate,
// and lets SetBetHiLo reset at once when the take cannot leave.
void HiLo::endWin() {
    setShown(m_panelWin, false);
    if (m_imgWin) m_imgWin->stopAllActions();
    if (m_nIsJackpot != 1) return;
    // The jackpot ended the turn on the server: the take the new-turn button sends closes it here.
    m_bEndingJackpot = true;
    m_nStepKind = kTake;
    SetBetHiLo();
}

// Brings the screen back to a state without a turn, ready for Play. Room and currency stay as
// chosen, and the win timer is not touched, so after a take the plate keeps its full time.
void HiLo::reset() {
    m_bEndingJackpot = false;
    unschedule(kLostTimer);
    if (m_panelCards) {
        m_panelCards->stopAllActions();
        m_panelCards->removeAllChildren();
    }
    m_bRolling = false;
    showCurrentValue(m_nRoomValue);
    stopCountdown();
    colourNewTurn(false);
    showTurnId(0);
    enableRooms(true);
    m_nIsJackpot = 0;
    m_fRateUp = 0;
    m_fRateDown = 0;
    m_lBalance = 0;
    touchableNewTurn(true);
    setTouchable(m_panelPlay, true);
    setShown(m_panelPlay, true);
    // Open although no turn runs, so that a touch shows the text asking for Play first.
    enableGuesses(true);
    for (const auto& label : {m_lblBetRateUp, m_lblBetRateDown}) {
        setString(label, "");
        setShown(label, false);
    }
    setShown(m_imgBgUp, false);
    setShown(m_imgBgDown, false);
    setString(m_lblTimer, "02:00");
    m_nCardId = -1;
    if (m_panelGame) {
        // All kMaxAces names are tried, however many aces were shown. The count returns to 0
        // below, so the next turn fills the slots from the first again.
        for (int i = 0; i < kMaxAces; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, kAceName, i);
            m_panelGame->removeChildByName(name);
        }
    }
    // touchPlay relies on this, as it sends the kind it finds.
    m_nStepKind = kPlay;
    m_nAcesShown = 0;
    m_nCountdown = 0;
    m_nStep = 0;
}
