// The side menu: slides in over the screen that opened it (the owner: the lobby or the slot
// screen), lists the secondary screens, the exit dialog and the sound switch. An item opens its
// screen on the owner and removes the menu; the sound switch acts in place; a touch outside the
// menu body slides it out and removes it.
#pragma once

#include <memory>

#include "engine/scene/Node.h"

namespace engine::ui {
class Widget;
}  // namespace engine::ui

class MenuLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "Menu.csb";
    static constexpr const char* kPanel = "pnlMenu";
    // The owner adds the menu at this z-order.
    static constexpr int kZOrder = 10;
    // The screens an item opens on the owner, and the exit dialog.
    static constexpr int kZOrderScreen = 100;
    // The popups of the four popup buttons, whose tags are the popup types.
    static constexpr int kZOrderPopup = 10;
    static constexpr int kTagEvent = 10;
    static constexpr int kTagCardExchange = 11;
    static constexpr int kTagMoneyExchange = 12;
    static constexpr int kTagInvite = 13;
    // The closing slide: the menu body moves this far to the right in this time.
    static constexpr double kSlideSeconds = 0.3;
    static constexpr float kSlideDistance = 400;

    static std::shared_ptr<MenuLayer> create(engine::Node& owner);

    // Buttons (touch ended; the click sound has played).
    void touchPopup(engine::ui::Widget* sender);
    void touchDoiPass();
    void touchHistory();
    void touchTavoVip();
    void touchVinhDanh();
    void touchExit();
    void touchHoTro();
    void touchSound();
    void touchOutSide();

private:
    void build();
    // Adds `screen` to the owner, while it lives, and removes the menu.
    void openOnOwner(const std::shared_ptr<engine::Node>& screen, int zOrder);
    void showSoundSwitch();

    std::weak_ptr<engine::Node> m_owner;
    std::shared_ptr<engine::ui::Widget> m_pnlMenu;
    std::shared_ptr<engine::ui::Widget> m_imgMenu;
    std::shared_ptr<engine::ui::Widget> m_btIconSound;
    bool m_bClosing = false;
};
