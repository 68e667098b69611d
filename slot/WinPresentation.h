// What the slot screen shows after a winning result, in one order: the winning lines together,
// then the jackpot or the big win or the super win, then the free-spin banner, then the bonus
// banner, then the end, which hands the cycle back to the screen (the next free or auto spin, the
// lines one by one, or the bonus popup). A stage that is not due is passed over; each stage, when
// its effect is over, calls next(). Then the bonus popup, which closes itself after
// kBonusSeconds and goes on with the free or auto spins. Owned by the screen; its steps run on the
// screen's nodes and stop with them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace engine::ui {
class Panel;
}

class RodEvedLayer;
struct SlotSession;

class WinPresentation {
public:
    enum class Stage { Lines, Jackpot, BigWin, SuperWin, FreeSpins, Bonus, End };

    WinPresentation(RodEvedLayer& screen, SlotSession& session) : m_screen(screen), m_session(session) {}
    WinPresentation(const WinPresentation&) = delete;
    WinPresentation& operator=(const WinPresentation&) = delete;

    // Shows `stage`; the stages after it follow.
    void show(Stage stage);
    // The first due stage after the current one.
    void next();

    // The winning lines one at a time, kLineSeconds each, once the presentation has ended.
    void showEachLine();
    void showLine(int index);
    static void endShowLine(engine::Node& cellSprite);

    void removeLayers();

    // The bonus popup: the try room's at the end of the bonus stage, a paid room's when the
    // server's "resultSpinBonus" comes.
    void showBonusPopup();
    // One second of the popup's countdown; at 0 it closes.
    void countDownBonus();
    void closeBonusPopup();
    static constexpr int kBonusSeconds = 5;

private:
    // Each effect replaces the layer of the one before.
    std::shared_ptr<engine::ui::Panel> replaceLayer(bool swallowTouches);
    bool due(Stage stage) const;
    void showLines();
    void showJackpot();
    void showBigWin(bool super);
    void showFreeSpins();
    void showBonus();
    // A banner that drops in and pulses, then next().
    void showBanner(const char* frame);
    // Hands the cycle back to the screen, as the stage before the end calls for.
    void end();
    // next(), while the screen lives.
    std::function<void()> nextStep();

    RodEvedLayer& m_screen;
    SlotSession& m_session;
    Stage m_stage = Stage::End;
    Stage m_from = Stage::End;      // the stage the end came after
    bool m_freeSpinBanner = false;  // the free-spin stage showed its banner
};
