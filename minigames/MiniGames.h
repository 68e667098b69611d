// The mini-game launcher a host screen (the lobby, the slot screen) adds over itself: a small
// blinking button that the player drags anywhere on screen, and that opens, on a tap, the round list
// of the mini games; picking one opens its panel above the host. The games live as the launcher's
// children, one of each at most.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

class MiniGames : public engine::Node {
public:
    static constexpr const char* kLayout = "MiniGamesLayer.csb";
    static constexpr const char* kPanel = "panelMiniGames";
    // Its place in both hosts.
    static constexpr int kZOrder = 5;
    static constexpr int kTag = 9996;
    // The launcher's own layout (its button and the game list) lies above the games it opens (z 1
    // to 3), so that the list is never hidden under an open game's panel.
    static constexpr int kZOrderLayout = 10;
    // A touch that ends this far from where it began, in x or in y, is a drag, not a tap.
    static constexpr float kTapSlop = 10;
    static constexpr double kListSeconds = 0.5;
    static constexpr float kListClosedScale = 0.1f;
    static constexpr double kBlinkSeconds = 0.5;

    // The launcher built from its layout; the games whose "show" is set are opened at once.
    static std::shared_ptr<MiniGames> create();

    // Where the launcher button starts.
    void setCatPosition(engine::Vec2 position);

    // The launcher button: drag it (inside the screen), or tap it to open the list.
    void touchBtnMiniGame(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    // A game button: that game opens (afresh) and the list closes.
    void touchGame(engine::ui::Widget* sender);
    // "btnHome": the list closes.
    void touchLayout();
    // Opens the game of the button name ("btnDice", "btnMiniPoker", "btnHiLo"), replacing an open one.
    void setShowGame(const std::string& buttonName);
    // The end of the list's closing: the list hidden, the launcher button shown.
    void hide();

    bool isListOpen() const { return m_panelListGame && m_panelListGame->isVisible(); }

private:
    void build();
    void closeList();

    std::shared_ptr<engine::ui::Widget> m_panelMiniGames;
    std::shared_ptr<engine::ui::Widget> m_panelListGame;
    std::shared_ptr<engine::ui::Widget> m_btnMiniGames;
    engine::Size m_visibleSize;
    bool m_bMoved = false;
    engine::Vec2 m_touchStart;
};
