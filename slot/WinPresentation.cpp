/*
 * Plays what follows a result as a chain of stages, beginning with the winning lines. show()
 * starts a stage, the stage's last timed step calls next(), and next() picks the first later stage
 * that due() accepts. Stages are judged from the session's flags at the moment they are reached,
 * not in advance. End then hands control back according to the stage before it: auto spin, the
 * free spins, the bonus popup or a line by line replay. Pictures live on a single tagged layer of
 * the main panel, while waits that must not depend on that layer run on the screen.
 */
#include "slot/WinPresentation.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "app/DottedNumber.h"
#include "app/ScreenHelpers.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "engine/action/Animate.h"
#include "engine/action/Animation.h"
#include "engine/action/CallFunc.h"
#include "engine/action/Delay.h"
#include "engine/action/EaseElasticOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RemoveSelf.h"
#include "engine/action/Repeat.h"
#include "engine/action/RotateBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/WeakSelf.h"
#include "engine/host/ScreenAwake.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Panel.h"
#include "slot/MoneyNew.h"
#include "slot/RodEvedLayer.h"
#include "slot/ShakeEfx.h"
#include "slot/SlotSession.h"

namespace {

using engine::Vec2;

constexpr const engine::Size kScreenSize{1280, 720};
constexpr Vec2 kLinePosition{639, 366};
// schedule and unschedule must use this same key, or the countdown could not be stopped.
constexpr const char* kBonusTimer = "RodEvedLayer::waitEndBonus";

std::string lineFrame(int line) {
    // The longest int takes 11 characters, so a name needs at most 20 bytes with its terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "line%d.png", line);
    return buffer;
}

// The rolling number counts a 32-bit amount.
int32_t rollingAmount(int64_t amount) {
    // Clamping comes before the cast: 3,000,000,000 becomes 2,147,483,647 and a negative amount 0,
    // where a bare cast could show a negative win.
    return static_cast<int32_t>(std::clamp<int64_t>(amount, 0, INT32_MAX));
}

// One beat lasts 0.5 s, so 8 beats take 4 s. The node ends at scale 1.0, whatever scale it had
// before.
std::shared_ptr<engine::FiniteTimeAction> pulse(float scale, unsigned times) {
    return engine::Repeat::create(
        engine::Sequence::create({engine::ScaleTo::create(0.25, scale), engine::ScaleTo::create(0.25, 1.0f)}),
        times);
}

std::shared_ptr<engine::Sprite> addFrame(engine::Node& parent, const std::string& frame, Vec2 at,
                                         int zOrder) {
    auto sprite = engine::Sprite::createWithFrameName(frame);
    sprite->setPosition(at);
    parent.addChild(sprite, zOrder);
    return sprite;
}

}  // namespace

// ---- the sequence ------------------------------------------------------------------------------

bool WinPresentation::due(Stage stage) const {
    // m_stage leaves Lines as soon as one of the three big stages is shown, so a result flagged
    // both bigWin and superWin plays only the one that comes first in stage order.
    switch (stage) {
        case Stage::Lines:
            return false;  // they begin a presentation, never follow a stage
        // One of the three, and only after the lines.
        case Stage::Jackpot:
            return m_stage == Stage::Lines && m_session.jackpotHit;
        case Stage::BigWin:
            return m_stage == Stage::Lines && m_session.bigWin;
        case Stage::SuperWin:
            return m_stage == Stage::Lines && m_session.superWin;
        case Stage::FreeSpins:
            // Accepted even when no new free spins were won: the stage then shows no banner, but
            // passing through it lets end() continue the free spins.
            return m_session.freeSpinsLeft != 0;
        case Stage::Bonus:
            return m_session.bonusPending;
        case Stage::End:
            return true;
    }
    return true;
}

void WinPresentation::next() {
    // A step that arrives after the end must not search beyond End.
    if (m_stage == Stage::End) return;
    // The loop needs no upper bound because End is due in every case.
    for (int stage = static_cast<int>(m_stage) + 1;; ++stage) {
        if (due(static_cast<Stage>(stage))) {
            show(static_cast<Stage>(stage));
            return;
        }
    }
}

void WinPresentation::show(Stage stage) {
    // Saved before m_stage changes, since end() branches on it. After Lines, BigWin, End it holds
    // BigWin; after Lines, FreeSpins, Bonus, End it holds Bonus, and the free spins then wait
    // until the bonus popup closes.
    m_from = m_stage;
    m_stage = stage;
    switch (stage) {
        case Stage::Lines:
            showLines();
            break;
        case Stage::Jackpot:
            showJackpot();
            break;
        case Stage::BigWin:
            showBigWin(false);
            break;
        case Stage::SuperWin:
            showBigWin(true);
            break;
        case Stage::FreeSpins:
            showFreeSpins();
            break;
        case Stage::Bonus:
            showBonus();
            break;
        case Stage::End:
            end();
            break;
    }
}

// Only the last stage before End decides what happens next. A bonus starts no spin here, because
// closeBonusPopup() does that later. The replay of single lines is reached only when nothing
// followed the lines and auto spin is off.
void WinPresentation::end() {
    switch (m_from) {
        case Stage::Lines:
            m_screen.removeEffecWin();
            if (m_session.autoSpin)
                m_screen.funcAutoSpin();
            else
                showEachLine();
            break;
        case Stage::BigWin:
        case Stage::SuperWin:
            m_screen.removeEffecWin();
            if (m_session.autoSpin) m_screen.funcAutoSpin();
            break;
        // A jackpot ended auto spin when it began.
        case Stage::Jackpot:
            m_screen.removeEffecWin();
            break;  // the music comes back there
        case Stage::FreeSpins:
            if (m_freeSpinBanner) m_screen.removeEffecWin();
            m_screen.funcFreeSpin();
            break;
        case Stage::Bonus:
            m_screen.removeEffecWin();
            if (m_screen.getRoomType() == RodEvedLayer::kTryRoom)
                showBonusPopup();
            else
                m_screen.setFinishBonus();  // its reply "resultSpinBonus" shows the popup
            break;
        case Stage::End:
            break;
    }
}

std::function<void()> WinPresentation::nextStep() {
    // The screen owns this object, so a successful lock proves that this is still valid and holds
    // it through next(). If the screen is gone, the step does nothing.
    return [weak = engine::weakSelf(m_screen), this] {
        if (const auto screen = weak.lock()) next();
    };
}

// ---- the layers --------------------------------------------------------------------------------

std::shared_ptr<engine::ui::Panel> WinPresentation::replaceLayer(bool swallowTouches) {
    removeLayers();
    auto layer = engine::ui::Panel::create();
    layer->setContentSize(kScreenSize);
    layer->setTouchEnabled(swallowTouches);
    // The touch-blocking layer goes to z-order 100 and the others to 10. Both carry the same tag,
    // which is how removeLayers() finds either.
    m_screen.getMainPanel()->addChild(layer, swallowTouches ? 100 : 10, RodEvedLayer::kTagWinLayer);
    return layer;
}

// Big win, jackpot and banners keep their next step in an action of a child of the layer, so
// removing the layer before that action finishes also stops the chain.
void WinPresentation::removeLayers() {
    RodEvedLayer::removeAllByTag(*m_screen.getMainPanel(), RodEvedLayer::kTagWinLayer);
}

// ---- the stages --------------------------------------------------------------------------------

void WinPresentation::showLines() {
    const SlotSession& s = m_session;
    auto layer = replaceLayer(true);
    for (const PrizesData& line : s.prizeLines) {
        auto picture = addFrame(*layer, lineFrame(line.LineID), kLinePosition, 0);
        picture->setOpacity(200);
        picture->setScale(1.5f);
        picture->runAction(engine::RemoveSelf::after(RodEvedLayer::kLineSeconds));
    }
    // The amount is left out when a bigger win is flagged, because that stage shows the same
    // winAmount itself.
    if (s.winAmount != 0 && !s.jackpotHit && !s.bigWin && !s.superWin) {
        auto money = MoneyNew::create(rollingAmount(s.winAmount), Vec2(640, 140), 1.0f, "atlast3.png");
        layer->addChild(money, 1);
        money->runAction(engine::RemoveSelf::after(RodEvedLayer::kLineSeconds));
        playSound(10);
        playSound(6);
    }
    // Waits on the screen rather than on a picture, so the chain moves on even when prizeLines is
    // empty. The delay equals the pictures' lifetime, so they go as the next stage comes.
    RodEvedLayer::delayFunction(m_screen, RodEvedLayer::kLineSeconds, engine::CallFunc::create(nextStep()),
                                engine::Action::kInvalidTag);
}

// Queues the whole replay at once: with three lines they start at 0, 1 and 2 times kLineSeconds,
// and the cleanup follows at 3 times. Without lines only the cleanup is queued, with no delay.
void WinPresentation::showEachLine() {
    const int count = static_cast<int>(m_session.prizeLines.size());
    const auto weak = engine::weakSelf(m_screen);
    // Steps on the screen itself: the next roll stops whatever is still pending.
    for (int i = 0; i < count; ++i)
        RodEvedLayer::delayFunction(m_screen, i * RodEvedLayer::kLineSeconds,
                                    engine::CallFunc::create([weak, this, i] {
                                        if (const auto screen = weak.lock()) showLine(i);
                                    }),
                                    engine::Action::kInvalidTag);
    RodEvedLayer::delayFunction(
        m_screen, count * RodEvedLayer::kLineSeconds,
        engine::CallFunc::create(engine::weakCall(m_screen, &RodEvedLayer::removeEffecWin)),
        engine::Action::kInvalidTag);
}

void WinPresentation::showLine(int index) {
    // The line is looked up when its step fires, not when it was queued, so the index is checked
    // against the list as it is then.
    if (index < 0 || index >= static_cast<int>(m_session.prizeLines.size())) return;
    const PrizesData& line = m_session.prizeLines[index];
    auto layer = replaceLayer(false);
    auto picture = addFrame(*layer, lineFrame(line.LineID), kLinePosition, 1);
    picture->setOpacity(200);
    picture->setScale(1.25f);
    picture->runAction(engine::RemoveSelf::after(RodEvedLayer::kLineSeconds));

    const auto weak = engine::weakSelf(m_screen);
    const auto& cells = m_screen.getCellSprites();
    for (int cell : line.Items) {
        if (cell < 1) continue;  // names no cell
        // Cell numbers start at 1, so cell 1 is index 0. Numbers above 15 fall on the last cell:
        // 17 becomes index 14.
        const auto& sprite = cells[std::min(cell, SlotSession::kCells) - 1];
        // Raised above its neighbours while it grows and shakes; endShowLine() puts it back to 1.
        m_screen.getReelPanel()->reorderChild(sprite, 2);
        // The callback holds the sprite weakly so that a pending action does not keep a removed
        // sprite alive.
        std::weak_ptr<engine::Sprite> weakSprite = sprite;
        sprite->runAction(engine::Sequence::create({
            engine::ScaleTo::create(0.25, 1.3f),
            ShakeEfx::actionWithDuration(1.0f, 3.0f),
            engine::ScaleTo::create(0.25, 1.0f),
            engine::CallFunc::create([weak, weakSprite] {
                auto screen = weak.lock();
                auto target = weakSprite.lock();
                if (screen && target) endShowLine(*target);
            }),
        }));
    }
}

void WinPresentation::endShowLine(engine::Node& cellSprite) {
    // A sprite already taken off its panel has no order to restore.
    if (auto* parent = cellSprite.getParent()) parent->reorderChild(cellSprite.shared_from_this(), 1);
}

// Plays either size of win; only the flag, sound and title picture differ. The flag is cleared at
// the start, which the chain tolerates because m_stage has already moved on.
void WinPresentation::showBigWin(bool super) {
    (super ? m_session.superWin : m_session.bigWin) = false;
    auto layer = replaceLayer(false);
    playSound(super ? 8 : 7);

    auto light = engine::Sprite::create("popup/lightWin.png");
    light->setPosition(Vec2(640, 360));
    layer->addChild(light, 0);
    light->runAction(pulse(2.0f, 8));
    // Eight turns of 0.5 s match the eight pulses, so the light disappears after 4 s. The title
    // lands at that moment (3.5 s wait plus 0.5 s fall), and its 2 s shake brings the stage to
    // about 6 s.
    light->runAction(engine::Sequence::create(
        {engine::Repeat::create(engine::RotateBy::create(0.5, 360), 8), engine::RemoveSelf::create()}));

    auto title = addFrame(*layer, super ? "imgSieuLon.png" : "imgBigWin.png", Vec2(640, 950), 1);
    auto money = MoneyNew::create(rollingAmount(m_session.winAmount), Vec2(640, 680), 5.0f, "atlast1.png");
    layer->addChild(money, 2);
    money->runAction(engine::MoveBy::create(1.0, Vec2(0, -540)));

    std::weak_ptr<engine::Node> weakLayer = layer;
    title->runAction(engine::Sequence::create({
        engine::Delay::create(3.5),
        engine::MoveBy::create(0.5, Vec2(0, -590)),
        ShakeEfx::actionWithDuration(2.0f, 10.0f),
        // One step: once the layer is gone its title would run nothing more.
        engine::CallFunc::create([weakLayer, step = nextStep()] {
            if (auto shown = weakLayer.lock()) shown->removeFromParent();
            step();
        }),
    }));
}

void WinPresentation::showJackpot() {
    playSound(9);
    // A jackpot always ends auto spin; the button says so at once.
    if (m_session.autoSpin) {
        m_session.autoSpin = false;
        engine::ScreenAwake::setKeepAwake(false);
        m_screen.setAutoSpinImage(false);
    }
    auto layer = replaceLayer(false);

    auto money = MoneyNew::create(rollingAmount(m_session.winAmount), Vec2(640, 680), 5.0f, "atlast1.png");
    layer->addChild(money, 2);
    money->runAction(engine::EaseElasticOut::create(engine::MoveBy::create(1.0, Vec2(0, -540)), 2.0));

    auto title = addFrame(*layer, "imgJackpot.png", Vec2(640, 720), 1);
    title->runAction(engine::Sequence::create(
        {engine::MoveBy::create(1.0, Vec2(0, -360)), ShakeEfx::actionWithDuration(3.0f, 10.0f)}));

    engine::Animation animation;
    for (int frame = 1; frame <= 48; ++frame) {
        std::string name = "jp_";
        name += std::to_string(frame);
        name += ".png";
        animation.frameNames.push_back(std::move(name));
    }
    animation.delayPerFrame = 0.05;
    // 48 frames of 0.05 s make 2.4 s a loop, so three loops take 7.2 s. The next step hangs on
    // these rays, which outlast the title's 4 s of fall and shake.
    animation.loops = 3;
    animation.restoreOriginalFrame = true;
    auto rays = addFrame(*layer, "jp_1.png", Vec2(640, 360), 0);
    rays->setScale(3.0f);
    rays->runAction(engine::Sequence::create({
        engine::Animate::create(std::move(animation)),
        engine::CallFunc::create(nextStep()),
    }));
}

void WinPresentation::showFreeSpins() {
    removeLayers();
    playSound(4);
    // Must be set before next(): without a banner that call can reach end() directly, and end()
    // reads this value.
    m_freeSpinBanner = m_session.newFreeSpins;
    if (!m_freeSpinBanner) {
        next();
        return;
    }
    showBanner("imgFreespin.png");
}

void WinPresentation::showBonus() {
    removeLayers();
    playSound(5);
    showBanner("imgBonus.png");
}

// Drops the picture to the middle in 0.3 s, pulses it three times in 1.5 s, then moves the chain
// on. Only the banner is removed at the end; its empty layer stays until the win layers are next
// cleared.
void WinPresentation::showBanner(const char* frame) {
    auto layer = replaceLayer(false);
    auto banner = addFrame(*layer, frame, Vec2(640, 720), 1);
    std::weak_ptr<engine::Node> weakBanner = banner;
    banner->runAction(engine::Sequence::create({
        engine::MoveBy::create(0.3, Vec2(0, -360)),
        pulse(1.5f, 3),
        engine::CallFunc::create([weakBanner, step = nextStep()] {
            if (auto shown = weakBanner.lock()) shown->removeFromParent();
            step();
        }),
    }));
}

// ---- the bonus popup ---------------------------------------------------------------------------

void WinPresentation::showBonusPopup() {
    // Cleared once the popup is due, so a later pass through the stages does not show the same
    // bonus again.
    m_session.bonusPending = false;
    const std::string message = "Bạn đã trúng giải Bonus x" + std::to_string(m_session.bonusMultiplier) +
                                " Bạn nhận được " + formatDotted(m_session.bonusPrize) + " KNB";
    m_session.bonusCountdown = kBonusSeconds;
    m_screen.showConfirm(message, nullptr, &RodEvedLayer::removePopupBonus, "Chúc mừng");
    // A timer on the screen, which owns this.
    m_screen.schedule([this](double elapsed) { m_screen.waitEndBonus(elapsed); }, 1.0, kBonusTimer);
}

void WinPresentation::countDownBonus() {
    // Counts before testing: from 3 the calls leave 2, 1 and 0, and the third one closes the
    // popup.
    if (--m_session.bonusCountdown > 0) return;
    m_screen.unschedule(kBonusTimer);
    closeBonusPopup();
}

void WinPresentation::closeBonusPopup() {
    // Stopped here as well, so a popup closed before its time is not closed again by the
    // countdown, which would start another spin.
    m_screen.unschedule(kBonusTimer);
    m_screen.removeChildByTag(kTagDialog);
    if (m_screen.getRoomType() != RodEvedLayer::kTryRoom) m_screen.showBalance(g_lTotalBit);
    // Resumes the cycle that end() left waiting for the bonus. Remaining free spins go before auto
    // spin; with neither, no spin is started.
    if (m_session.freeSpinsLeft != 0)
        m_screen.funcFreeSpin();
    else if (m_session.autoSpin)
        m_screen.funcAutoSpin();
}
