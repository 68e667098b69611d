/*
 * Runs the launcher of the mini games: a blinking button that can be dragged about and, when
 * tapped, gives way to a list of games. build wires the layout's buttons to the touch handlers and
 * opens the games whose configuration asks for it. A tap on a game puts its panel on the launcher
 * as a child and closes the list; hide then brings the button back once the closing animation has
 * ended. The table kGames ties buttons, configuration and panels together, and button names are
 * the keys by which setShowGame finds a game.
 */
#include "minigames/MiniGames.h"

#include <cmath>

#include "app/GameConfig.h"
#include "app/ScreenWidgets.h"
#include "engine/action/CallFunc.h"
#include "engine/action/FadeTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/scene/Director.h"
#include "engine/ui/Text.h"
#include "minigames/HiLo.h"
#include "minigames/TaiXiu.h"
#include "minigames/VideoPokerMini.h"
#include "net/ProtocolNames.h"

namespace {

// A game of the list: its button, its configuration key, the name and z-order of its panel, and a
// fresh instance of it.
struct Entry {
    const char* button;
    const char* configKey;
    const char* childName;
    int zOrder;
    std::shared_ptr<RefMiniGames> (*create)();
};
// Gives each game's create the one signature the table can hold: a pointer to a function returning
// shared_ptr<TaiXiu> does not convert to one returning shared_ptr<RefMiniGames>, though the
// returned pointer itself does.
template <class Game>
std::shared_ptr<RefMiniGames> make() {
    return Game::create();
}
constexpr Entry kGames[] = {
    {"btnDice", minigame::kTaiXiu.configKey, "TAI_XIU", 1, &make<TaiXiu>},
    {"btnMiniPoker", minigame::kPokerSlot.configKey, "VIDEO_POKER_MINI", 2, &make<VideoPokerMini>},
    {"btnHiLo", minigame::kCardSlot.configKey, "HI_LO", 3, &make<HiLo>},
};

}  // namespace

std::shared_ptr<MiniGames> MiniGames::create() {
    auto launcher = std::make_shared<MiniGames>();
    launcher->build();
    return launcher;
}

void MiniGames::build() {
    m_visibleSize = engine::Director::instance().displayConfig().designSize;
    m_panelMiniGames = loadScreenPanel(*this, kLayout, kPanel, kZOrderLayout);
    // Without the layout the widget members stay null, which is why the later methods test them.
    if (!m_panelMiniGames) return;
    auto& panel = *m_panelMiniGames;
    if (auto status = panel.getChildByNameRecursive<engine::ui::Text>("lblStatus")) status->setString("");
    bindClick(panel, "btnHome", *this, &MiniGames::touchLayout);
    bool anyOffered = false;
    for (const Entry& game : kGames) {
        // A game under maintenance keeps its table entry but loses its button; with all of them
        // under maintenance the launcher button is hidden too.
        const bool offered = !config::flag({game.configKey, "maintain"});
        anyOffered = anyOffered || offered;
        if (auto button = bindClick(panel, game.button, *this, &MiniGames::touchGame))
            button->setVisible(offered);
    }
    m_panelListGame = panel.getChildByNameRecursive("panelListGame");
    if (m_panelListGame) {
        m_panelListGame->setVisible(false);
        // The first opening grows from the same scale closeList leaves behind for later ones.
        m_panelListGame->setScale(kListClosedScale);
    }
    m_btnMiniGames = bindTouch(panel, "btnMiniGames", *this, &MiniGames::touchBtnMiniGame);
    if (m_btnMiniGames) {
        m_btnMiniGames->setVisible(anyOffered);
        m_btnMiniGames->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::FadeOut::create(kBlinkSeconds), engine::FadeIn::create(kBlinkSeconds)})));
        m_touchStart = m_btnMiniGames->getPosition();
    }
    for (const Entry& game : kGames)
        if (config::flag({game.configKey, "show"})) setShowGame(game.button);
}

void MiniGames::setCatPosition(engine::Vec2 position) {
    if (m_btnMiniGames) m_btnMiniGames->setPosition(position);
}

void MiniGames::touchBtnMiniGame(engine::ui::Widget* sender, engine::ui::TouchPhase phase) {
    using engine::ui::TouchPhase;
    if (phase == TouchPhase::Began) {
        m_bMoved = false;
        m_touchStart = sender->getTouchBeganPosition();
    } else if (phase == TouchPhase::Moved) {
        const engine::Vec2 at = sender->getTouchMovePosition();
        // A finger on or beyond the screen's edge moves nothing, so the button stays at its last
        // position inside.
        if (at.x > 0 && at.x < m_visibleSize.width && at.y > 0 && at.y < m_visibleSize.height)
            sender->setPosition(at);
    } else if (phase == TouchPhase::Ended) {
        const engine::Vec2 end = sender->getTouchEndPosition();
        // Only the end points count, each axis by itself: a drag that comes back to within
        // kTapSlop of its start is still a tap, while a distance of exactly kTapSlop is a drag.
        if (std::abs(end.x - m_touchStart.x) >= kTapSlop || std::abs(end.y - m_touchStart.y) >= kTapSlop)
            m_bMoved = true;
        if (m_bMoved || !m_panelListGame || m_panelListGame->isVisible()) return;
        m_panelMiniGames->setTouchEnabled(true);
        sender->setVisible(false);
        m_panelListGame->setVisible(true);
        // The full turn is relative and closeList turns back by the same 360 degrees, so the
        // rotation does not add up over openings.
        m_panelListGame->runAction(engine::Spawn::create(
            {engine::ScaleTo::create(kListSeconds, 1), engine::RotateBy::create(kListSeconds, 360)}));
    }
}

void MiniGames::touchGame(engine::ui::Widget* sender) {
    setShowGame(sender->getName());
    closeList();
}

void MiniGames::touchLayout() {
    closeList();
}

void MiniGames::closeList() {
    if (!m_panelListGame) return;
    m_panelMiniGames->setTouchEnabled(false);
    // hide has to come last in the sequence, or the list would vanish before it shrinks; until
    // then the launcher button stays hidden.
    m_panelListGame->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::ScaleTo::create(kListSeconds, kListClosedScale),
                                engine::RotateBy::create(kListSeconds, -360)}),
         engine::CallFunc::create(engine::weakCall(*this, &MiniGames::hide))}));
}

void MiniGames::hide() {
    if (m_panelListGame) m_panelListGame->setVisible(false);
    if (m_btnMiniGames) m_btnMiniGames->setVisible(true);
}

void MiniGames::setShowGame(const std::string& buttonName) {
    for (const Entry& game : kGames) {
        if (buttonName != game.button) continue;
        // Choosing a game that is already open replaces its panel with a fresh instance, so there
        // is at most one panel per game. Panels of different games can be open together, stacked
        // by their z-order. A name not in the table changes nothing.
        removeChildByName(game.childName);
        addChild(game.create(), game.zOrder, game.childName);
        return;
    }
}
