/*
 * Runs the slot screen, from building its widgets to settling each spin. build binds the layout,
 * applies the room, restores the stored paylines, fills the reels and then joins the connection. A
 * touch, auto spin or a free spin calls Spin; initRoll sets the reels moving, and their second
 * callback calls showResult, which chooses between showing prizes, the next free spin, the next
 * auto spin and settling in removeEffecWin. These steps share m_session, whose spinning flag also
 * blocks the way back while a round is under way.
 */
#include "slot/RodEvedLayer.h"

#include <array>
#include <cstdio>
#include <utility>

#include "app/DottedNumber.h"
#include "app/Events.h"
#include "app/GameConfig.h"
#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "app/StoredKeys.h"
#include "engine/action/Delay.h"
#include "engine/action/FadeTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WeakSelf.h"
#include "engine/event/CustomEvent.h"
#include "engine/event/EventDispatcher.h"
#include "engine/host/ScreenAwake.h"
#include "engine/host/UrlOpener.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "lobby/ChatLayer.h"
#include "lobby/MenuLayer.h"
#include "lobby/NotifyLayer.h"
#include "minigames/MiniGames.h"
#include "slot/BetLinePanel.h"
#include "slot/Reels.h"
#include "slot/WinPresentation.h"
#include "topup/NapLayer.h"
#include "ui/DialogLayer.h"

namespace {

using engine::Vec2;
using engine::ui::TouchPhase;
using engine::ui::Widget;

constexpr uint8_t kLockedOpacity = 100;
constexpr int kZOrderTableBet = 2;
constexpr int kZOrderNotify = 1;
constexpr int kZOrderPayment = 100;  // the top-up form
constexpr const char* kSpinStopSound = "sound/spin_stop.mp3";

constexpr std::array<const char*, 4> kAtlases = {"popup/hieuung.plist", "jackpot.plist", "items.plist",
                                                 "prizeLines.plist"};

// What sets one room apart: the prefix names its symbol frames, so with "r1" the reels ask for
// "r1_3.png".
struct Room {
    const char* prefix;
    const char* background;  // null: the layout's own
    int betPerLine;
};

// By room type 1 to 4.
constexpr std::array<Room, 4> kRooms = {{
    {"rf", "bgRoomFree.jpg", 10000},
    {"r1", nullptr, 100},
    {"r2", "bgRoom1K.jpg", 1000},
    {"r3", "bgRoom10K.jpg", 10000},
}};

// Types count from 1 and the array from 0, so type 3 reads kRooms[2] with 1000 per line. The range
// check comes first, so no type can index outside the table.
const Room& roomOf(int type) {
    if (type < 1 || type > static_cast<int>(kRooms.size())) {
        engine::log("RodEvedLayer: no room type %d; playing it as room type 2", type);
        return kRooms[1];
    }
    return kRooms[type - 1];
}

// The pattern must hold exactly one int conversion; a result longer than 63 characters is cut off.
std::string numbered(const char* pattern, int number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, number);
    return buffer;
}

// Dims the button and stops its touches together, so its look matches what it does. A button the
// layout lacks is null and is skipped.
void setLocked(const std::shared_ptr<Widget>& button, bool locked) {
    if (!button) return;
    button->setOpacity(locked ? kLockedOpacity : 255);
    button->setTouchEnabled(!locked);
}

}  // namespace

// ---- 1. Building the screen and the room ------------------------------------------------------

std::shared_ptr<engine::Scene> RodEvedLayer::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

// build runs after make_shared because it calls weak_from_this, which gives an empty pointer until
// a shared_ptr owns the object.
std::shared_ptr<RodEvedLayer> RodEvedLayer::create() {
    auto layer = std::make_shared<RodEvedLayer>();
    layer->build();
    return layer;
}

RodEvedLayer::~RodEvedLayer() {
    // A screen left during auto spin (a lost hub) must not keep the device awake.
    if (m_session.autoSpin) engine::ScreenAwake::setKeepAwake(false);
}

void RodEvedLayer::build() {
    // Copied once, so a later change of the global does not alter the room of a screen already
    // open.
    m_roomType = g_nTypeRoom;
    engine::Random::instance().seedFromClock();
    // The reels make their sprites from frame names, so the atlases are loaded before fill below.
    for (const char* atlas : kAtlases)
        engine::SpriteFrameCache::instance().addAtlas(atlas);
    // Owned by the screen, so `this` is alive whenever the listener runs.
    engine::EventDispatcher::instance().addCustomEventListener(
        events::kGameNotify, [this](const engine::CustomEvent& event) { onSocket(event); }, weak_from_this());
    m_layoutMain = loadScreenPanel(*this, kLayout, "LayoutMain");
    if (!m_layoutMain) {
        // Without its layout the screen still plays (and can be left through the hub's dialogs).
        m_layoutMain = Widget::create();
        addChild(m_layoutMain);
    }
    // Has to come before applyRoom and fill: it sets the buttons and labels the former adjusts and
    // the m_pnlSpin the latter dereferences.
    bindWidgets();

    if (g_nMyAccountId != 0 && g_bNewVersion) {
        auto launcher = MiniGames::create();
        launcher->setCatPosition(kMiniGameLauncherAt);
        addChild(launcher, MiniGames::kZOrder, MiniGames::kTag);
        auto notice = NotifyLayer::create(1);
        addChild(notice, kZOrderNotify, "NotifyLayer");
        // Where the lobby shows the strip, the reel frame is: this screen's layout names its place.
        if (auto area = m_layoutMain->getChildByNameRecursive("pnlNotifyArea")) notice->placeIn(*area);
        engine::EventDispatcher::instance().addCustomEventListener(
            events::kOnBalanceChange, [this](const engine::CustomEvent& event) { onChangeBalance(event); },
            weak_from_this());
    }

    // The list and its count are stored under separate keys; closeLineBet writes both together so
    // that they agree.
    auto& settings = engine::StoredSettings::instance();
    m_session.selectedLines = settings.getString(stored::kBetLines, "");
    m_session.lineCount = settings.getInt(stored::kTotalLine, 0);
    if (m_session.selectedLines.empty()) {
        // Nothing stored yet: payline 1 alone.
        m_session.lineCount = 1;
        m_session.selectedLines = std::to_string(m_session.lineCount);
    }
    // Runs after the stored count is read because the try room replaces that count with all 20
    // lines.
    applyRoom();
    m_reels.fill(*m_pnlSpin, m_session.roomPrefix);
    // Joining comes last, when the widgets, session and reels are all set up.
    m_connection.join();
}

// Looks up each widget by name. A missing button or label stays null, and the code that uses it
// tests for that.
void RodEvedLayer::bindWidgets() {
    Widget& panel = *m_layoutMain;
    bindClick(panel, "btnBack", *this, &RodEvedLayer::touchBackHome);
    bindClick(panel, "btnBangThuong", *this, &RodEvedLayer::touchTablePrize);
    if (auto chat = bindClick(panel, "btnChat", *this, &RodEvedLayer::touchChat))
        chat->setVisible(g_nMyAccountId != 0);
    bindClick(panel, "btnMenu", *this, &RodEvedLayer::touchMenu);
    m_btnPayment = bindClick(panel, "btnPayment", *this, &RodEvedLayer::touchPayment);
    if (m_btnPayment) m_btnPayment->setVisible(g_bNewVersion);
    if (auto news = bindClick(panel, "btnNews", *this, &RodEvedLayer::touchNews)) {
        news->setVisible(g_bNewVersion);
        news->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::FadeOut::create(0.5), engine::FadeIn::create(0.5)})));
    }
    m_btnLineBet = bindClick(panel, "btnLineBet", *this, &RodEvedLayer::touchChooseLine);
    // Both spin buttons share touchSpin, which tells them apart by the tags set here.
    m_btnSpin = std::dynamic_pointer_cast<engine::ui::Button>(
        bindTouch(panel, "btnSpin", *this, &RodEvedLayer::touchSpin));
    if (m_btnSpin) m_btnSpin->setTag(kTagSpin);
    m_btnAutoSpin = std::dynamic_pointer_cast<engine::ui::Button>(
        bindTouch(panel, "btnAutoSpin", *this, &RodEvedLayer::touchSpin));
    if (m_btnAutoSpin) m_btnAutoSpin->setTag(kTagAutoSpin);

    m_pnlSpin = panel.getChildByNameRecursive("pnlSpin");
    // The reels dereference m_pnlSpin without a check, so an empty widget is used when the layout
    // has none.
    if (!m_pnlSpin) {
        engine::log("RodEvedLayer: %s has no pnlSpin", kLayout);
        m_pnlSpin = Widget::create();
        panel.addChild(m_pnlSpin);
    }
    using engine::ui::Text;
    if (auto online = panel.getChildByNameRecursive<Text>("lb_Online")) online->setString("");
    m_lblTotalStar = panel.getChildByNameRecursive<Text>("lblTotalStar");
    m_lblFund = panel.getChildByNameRecursive<Text>("lblFund");
    m_lblLine = panel.getChildByNameRecursive<Text>("lblLine");
    m_lblBet = panel.getChildByNameRecursive<Text>("lblBet");
    m_lblTotalWined = panel.getChildByNameRecursive<Text>("lblTotalWined");
    m_lblMoneyBet = panel.getChildByNameRecursive<Text>("lblMoneyBet");
    m_lblTurnFree = panel.getChildByNameRecursive<Text>("lblTurnFree");
    if (m_lblTurnFree) m_lblTurnFree->setVisible(false);
}

// Turns the room type into prefix, stake and look. It needs the line count already in m_session,
// since the total bet is recomputed at the end.
void RodEvedLayer::applyRoom() {
    const Room& room = roomOf(m_roomType);
    m_session.roomPrefix = room.prefix;
    m_session.betPerLine = room.betPerLine;
    // Type 2 has no background of its own and keeps the picture from the layout.
    if (room.background) {
        if (auto background = m_layoutMain->getChildByNameRecursive<engine::ui::Image>("imgBG"))
            background->loadTexture(room.background);
    }
    // The try room plays all 20 lines: the line button is locked so the count cannot change, and
    // top-up and auto spin are switched off.
    if (m_roomType == kTryRoom) {
        m_session.lineCount = BetLinePanel::kPaylines;
        if (m_btnPayment) m_btnPayment->setVisible(false);
        setAutoSpinLook(false, false);
        setLocked(m_btnLineBet, true);
    }
    showLineCount();
    m_session.recomputeTotalBet();
    setLabel(m_lblBet, formatDotted(m_session.betPerLine));
}

void RodEvedLayer::setLabel(const std::shared_ptr<engine::ui::Text>& label, const std::string& text) {
    if (label) label->setString(text);
}

void RodEvedLayer::showBalance(int64_t balance) {
    setLabel(m_lblTotalStar, formatDotted(balance));
}

void RodEvedLayer::showJackpot() {
    setLabel(m_lblFund, formatDotted(m_session.jackpot));
}

// The prize table has an "lblFund" of its own, found by searching inside that panel. Nothing is
// written while the table is hidden.
void RodEvedLayer::showPrizeTableJackpot() {
    if (!m_tablePrizes || !m_tablePrizes->isVisible()) return;
    if (auto fund = m_tablePrizes->getChildByNameRecursive<engine::ui::Text>("lblFund"))
        fund->setString(formatDotted(m_session.jackpot));
}

void RodEvedLayer::showLineCount() {
    setLabel(m_lblLine, std::to_string(m_session.lineCount));
}

// The dialog is tagged kTagDialog, and handlers such as funcNapThem and loginOnDiviceOther close
// it by that tag.
std::shared_ptr<engine::Node> RodEvedLayer::showConfirm(const std::string& message,
                                                        void (RodEvedLayer::*okAction)(),
                                                        void (RodEvedLayer::*closeAction)(),
                                                        const std::string& title) {
    auto dialog = DialogLayer::createDialogConfirm<RodEvedLayer>(this, okAction, closeAction, message, title);
    addChild(dialog, kZOrderDialog, kTagDialog);
    return dialog;
}

// Accepting leads through funcNapThem to the top-up form; closing has no action of this screen
// attached.
void RodEvedLayer::showInsufficient() {
    showConfirm(kInsufficient, &RodEvedLayer::funcNapThem, nullptr);
}

// ---- 2. Balances, top-up and the side buttons -------------------------------------------------

void RodEvedLayer::onChangeBalance(const engine::CustomEvent& event) {
    // An event that takeBalanceChange turns down leaves the label alone. The figure shown is the
    // global balance.
    if (takeBalanceChange(event.data())) showBalance(g_lTotalBit);
}

void RodEvedLayer::touchPayment() {
    openPayment();
}

// Removes the dialog first, so the top-up form does not open with the question still on the
// screen.
void RodEvedLayer::funcNapThem() {
    removeChildByTag(kTagDialog);
    openPayment();
}

// Starts listening before the form is added, so the listener is in place for whatever the form
// sends. onPayment removes it again at the first event.
void RodEvedLayer::openPayment() {
    engine::EventDispatcher::instance().addCustomEventListener(
        events::kEventPayment, [this](const engine::CustomEvent& event) { onPayment(event); },
        weak_from_this());
    addChild(NapLayer::create(), kZOrderPayment);
}

void RodEvedLayer::onPayment(const engine::CustomEvent&) {
    removeOwnListeners(*this, events::kEventPayment);
    showBalance(g_lTotalBit);
}

void RodEvedLayer::touchMenu() {
    addChild(MenuLayer::create(*this), MenuLayer::kZOrder);
}

void RodEvedLayer::touchChat() {
    addChild(ChatLayer::create(), ChatLayer::kZOrder);
}

void RodEvedLayer::touchNews() {
    engine::UrlOpener::open(config::text({"news"}));
}

// ---- 3. Leaving -------------------------------------------------------------------------------

void RodEvedLayer::touchBackHome() {
    leave(Leave::Back);
}

void RodEvedLayer::backHome() {
    leave(Leave::Back);
}

// Takes the SessionLost way out, which works even during a spin.
void RodEvedLayer::loginOnDiviceOther() {
    removeChildByTag(kTagDialog);
    leave(Leave::SessionLost);
}

// Back is refused while a spin is under way; a lost session is not. Listeners are removed before
// the scene changes, so this screen no longer reacts to events once it is on its way out.
void RodEvedLayer::leave(Leave why) {
    if (why == Leave::Back && m_session.spinning) return;
    // The screen's own only: the lobby below listens to some of the same names.
    for (const char* name : {events::kGameNotify, events::kOnBalanceChange, events::kEventPayment})
        removeOwnListeners(*this, name);
    auto& director = engine::Director::instance();
    if (why == Leave::Back) {
        director.popScene();
        return;
    }
    // Set only for a lost session, and before the jump to the root scene. Back goes down a single
    // scene and leaves the flag as it is.
    g_bDisconnected = true;
    director.popToRootScene();
}

// ---- 4. Reels ---------------------------------------------------------------------------------

Vec2 RodEvedLayer::getPostison(int index) {
    return Reels::cellCentre(index);
}

// Expects m_session.symbolIds to hold the result already, because Reels::roll creates the landing
// sprites from it at once.
void RodEvedLayer::initRoll() {
    // The line display still pending stops with the screen's own steps.
    stopAllActions();
    // Must precede roll, which gives the sprites now leaving the same tag; clearing afterwards
    // would take them away in mid-roll.
    Reels::clearLastRoll(*m_pnlSpin);
    playSound(2);
    // The callbacks sit in actions on sprites that this screen owns. A shared pointer in them
    // would keep the screen alive through its own children, so they hold a weak one and do nothing
    // once it is gone.
    const auto weak = engine::weakSelf(*this);
    m_reels.roll(
        *m_pnlSpin, m_session.roomPrefix, m_session.symbolIds,
        [weak] {
            if (auto self = weak.lock()) self->soundEndSpin();
        },
        [weak] {
            if (auto self = weak.lock()) self->showResult();
        });
}

void RodEvedLayer::soundEndSpin() {
    if (g_bSound) engine::Audio::backend().playEffect(kSpinStopSound, false, 1.0f, 0.0f, 1.0f);
}

void RodEvedLayer::removeAllByTag(engine::Node& parent, int tag) {
    while (parent.getChildByTag(tag))
        parent.removeChildByTag(tag);
}

// Queues the action on the target after a pause. The tag goes on the whole sequence, so the pause
// and the action can be found and stopped as one.
void RodEvedLayer::delayFunction(engine::Node& target, double seconds,
                                 std::shared_ptr<engine::FiniteTimeAction> action, int tag) {
    auto sequence = engine::Sequence::create({engine::Delay::create(seconds), std::move(action)});
    sequence->setTag(tag);
    target.runAction(sequence);
}

// ---- 5. The payline panel (BetLinePanel) and the prize table ----------------------------------

void RodEvedLayer::touchChooseLine() {
    // The stored lines matter on the first opening only; afterwards the panel shows its toggles as
    // they were left.
    m_betLines.open(
        *this, kZOrderTableBet, m_session.selectedLines,
        {weakClick(*this, &RodEvedLayer::touchLine), weakClick(*this, &RodEvedLayer::touchLineTypes),
         weakClick(*this, &RodEvedLayer::touchClose)},
        kTagCloseLineBet);
}

void RodEvedLayer::touchLine(Widget* sender) {
    BetLinePanel::toggle(*sender);
}

void RodEvedLayer::touchLineTypes(Widget* sender) {
    m_betLines.quickSelect(sender->getTag());
}

bool RodEvedLayer::closeLineBet() {
    const auto selection = m_betLines.selection();
    if (!selection) return false;
    m_session.selectedLines = selection->lines;
    m_session.lineCount = selection->count;
    m_session.recomputeTotalBet();
    showLineCount();
    auto& settings = engine::StoredSettings::instance();
    settings.setString(stored::kBetLines, selection->lines);
    settings.setInt(stored::kTotalLine, selection->count);
    return true;
}

// One handler closes both panels, told apart by the tag on the close button. The payline panel
// stays open when closeLineBet finds no line selected, so a bet has at least one line.
void RodEvedLayer::touchClose(Widget* sender) {
    if (sender->getTag() == kTagCloseLineBet) {
        if (m_betLines.panel() && closeLineBet()) m_betLines.hide();
    } else if (sender->getTag() == kTagClosePrizes) {
        if (m_tablePrizes) m_tablePrizes->setVisible(false);
    }
}

void RodEvedLayer::touchTablePrize() {
    // Loaded on first use and then kept. After a failed load the pointer is still null, so the
    // next touch tries again.
    if (!m_tablePrizes) {
        m_tablePrizes = loadScreenPanel(*this, kTablePrizesLayout, "Panel_17", kZOrderTableBet);
        if (!m_tablePrizes) return;
        if (auto close = bindClick(*m_tablePrizes, "btnClose", *this, &RodEvedLayer::touchClose))
            close->setTag(kTagClosePrizes);
    }
    if (auto table = m_tablePrizes->getChildByNameRecursive<engine::ui::Image>("imgTable"))
        table->loadTexture(numbered("popup/imgPrizeR%d.png", m_roomType));
    // Made visible before the jackpot is written, since showPrizeTableJackpot skips a hidden
    // table.
    m_tablePrizes->setVisible(true);
    showPrizeTableJackpot();
}

// ---- 6. The spin cycle ------------------------------------------------------------------------

void RodEvedLayer::lockSpinButtons(bool locked) {
    // The auto-spin button is left out on purpose: it must stay usable while auto spin runs, as it
    // is also the stop button.
    setLocked(m_btnSpin, locked);
    setLocked(m_btnLineBet, locked);
}

// Frees the spin button alone, for the try room, where the line button has to stay locked.
void RodEvedLayer::unlockSpinButton() {
    setLocked(m_btnSpin, false);
}

void RodEvedLayer::setAutoSpinLook(bool bright, bool touchable) {
    if (!m_btnAutoSpin) return;
    m_btnAutoSpin->setBright(bright);
    m_btnAutoSpin->setTouchEnabled(touchable);
}

// The picture shows what the next touch will do, so it reads stop while auto spin is on.
void RodEvedLayer::setAutoSpinImage(bool on) {
    if (m_btnAutoSpin) m_btnAutoSpin->loadTextureNormal(on ? "btnStop.png" : "btnAutoSpin.png");
}

// Acts only when the touch ends on the button. Outside the try room the balance must cover the
// total bet: 1999 against a bet of 2000 brings up the dialog, while exactly 2000 plays.
void RodEvedLayer::touchSpin(Widget* sender, TouchPhase phase) {
    if (phase != TouchPhase::Ended || !sender) return;
    if (m_roomType != kTryRoom && g_lTotalBit < m_session.totalBet) {
        showInsufficient();
        return;
    }
    if (sender->getTag() == kTagSpin) {
        // Locked before Spin is called, so a second quick touch cannot start another spin.
        lockSpinButtons(true);
        Spin();
    } else if (sender->getTag() == kTagAutoSpin) {
        setAutoSpin(!m_session.autoSpin);
    }
}

// The order of the tests is the order of precedence: prize lines are shown first, then free spins
// are played out, and only then does auto spin go on or the round settle.
void RodEvedLayer::showResult() {
    if (!m_session.prizeLines.empty()) {
        showAllPrize();
        return;
    }
    if (m_session.freeSpinsLeft != 0) {
        funcFreeSpin();
    } else if (m_session.lastFreeSpin) {
        // The last free spin is settled before auto spin resumes, which also clears lastFreeSpin
        // so that the next result does not come back here.
        removeEffecWin();
        if (m_session.autoSpin) funcAutoSpin();
    } else if (m_session.autoSpin) {
        // Settling is skipped between plain auto spins, so spinning is not cleared here and Back
        // stays blocked from one to the next.
        funcAutoSpin();
    } else {
        removeEffecWin();
    }
}

// Ends a round: writes the win and bet, clears the spin flags, removes the win layers and reopens
// the buttons that the room and the remaining free spins allow.
void RodEvedLayer::removeEffecWin() {
    SlotSession& s = m_session;
    setLabel(m_lblTotalWined, formatDotted(s.winAmount));
    setLabel(m_lblMoneyBet, formatDotted(s.totalBet));
    s.spinning = false;
    s.lastFreeSpin = false;
    m_win.removeLayers();
    if (s.jackpotHit) playSound(0);
    const bool paid = m_roomType != kTryRoom;
    if (s.freeSpinsLeft == 0) {
        if (m_lblTurnFree) m_lblTurnFree->setVisible(false);
        if (paid) setAutoSpinLook(true, true);
    }
    // The try room shows its own play balance, and its spin button reopens only when no free spins
    // are left.
    if (!paid) {
        showBalance(s.tryBalance);
        if (s.freeSpinsLeft == 0) unlockSpinButton();
        return;
    }
    showBalance(g_lTotalBit);
    // While auto spin is on, the spin and line buttons stay locked for the spin that follows.
    if (!s.autoSpin) {
        setAutoSpinLook(true, true);
        lockSpinButtons(false);
    }
}

// Switches auto spin and the keep-awake setting together; the destructor relies on autoSpin to
// know whether that setting must be released.
void RodEvedLayer::setAutoSpin(bool on) {
    engine::ScreenAwake::setKeepAwake(on);
    m_session.autoSpin = on;
    setAutoSpinImage(on);
    if (on) {
        lockSpinButtons(true);
        // If a spin is already running, no second one is started: its showResult finds autoSpin
        // set and carries on from there.
        if (!m_session.spinning) Spin();
        return;
    }
    if (!m_session.spinning) {
        setAutoSpinLook(false, true);
        lockSpinButtons(false);
    } else {
        // Switched off in mid-spin, the button rests until removeEffecWin settles the round and
        // reopens it.
        setAutoSpinLook(false, false);
    }
}

// Starts the next automatic spin, or ends the series when the balance no longer covers the bet.
void RodEvedLayer::funcAutoSpin() {
    SlotSession& s = m_session;
    // A result without prize lines can arrive here straight from showResult, without
    // removeEffecWin, so the labels are brought up to date here.
    if (s.prizeLines.empty()) {
        showBalance(g_lTotalBit);
        setLabel(m_lblTotalWined, formatDotted(s.winAmount));
        setLabel(m_lblMoneyBet, formatDotted(s.totalBet));
    }
    if (g_lTotalBit < s.totalBet) {
        showInsufficient();
        // The series is ended by hand because setAutoSpin(false) would still see spinning set and
        // leave the buttons locked.
        s.autoSpin = false;
        engine::ScreenAwake::setKeepAwake(false);
        // The cycle ends here, so the way out opens again.
        s.spinning = false;
        lockSpinButtons(false);
        setAutoSpinImage(false);
        return;
    }
    // The button stays bright and touchable so that the player can stop the series during the
    // spin.
    setAutoSpinLook(true, true);
    Spin();
}

// Plays one free spin without looking at the balance. The label gives the count as it stands
// before this spin starts, and removeEffecWin hides it once the count is 0.
void RodEvedLayer::funcFreeSpin() {
    if (m_lblTurnFree) {
        m_lblTurnFree->setString(kTurnFreePrefix + formatDotted(m_session.freeSpinsLeft));
        m_lblTurnFree->setVisible(true);
    }
    lockSpinButtons(true);
    // Auto spin cannot be switched during free spins; if it was on, showResult resumes it after
    // the last one.
    setAutoSpinLook(false, false);
    Spin();
}
