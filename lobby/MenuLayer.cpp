/*
 * Shows a menu panel whose items open other screens on the node that opened the menu. create()
 * stores that owner, then build() loads the layout and binds each button to its handler. Most
 * handlers make a screen and pass it to openOnOwner(), which adds it to the owner and takes the
 * menu away; the support page and the sound switch leave the menu open. A touch on the panel
 * outside its buttons goes to touchOutSide(), which slides the body away before the menu is
 * removed.
 */
#include "lobby/MenuLayer.h"

#include "account/DoiMKLayer.h"
#include "app/GameConfig.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "app/Sound.h"
#include "app/StoredKeys.h"
#include "engine/action/CallFunc.h"
#include "engine/action/MoveBy.h"
#include "engine/action/Sequence.h"
#include "engine/base/WeakSelf.h"
#include "engine/host/UrlOpener.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Widget.h"
#include "lobby/LichSuLayer.h"
#include "lobby/PopupLayer.h"
#include "lobby/VinhDanhLayer.h"
#include "ui/DialogLayer.h"

using engine::ui::Widget;

std::shared_ptr<MenuLayer> MenuLayer::create(engine::Node& owner) {
    auto menu = std::make_shared<MenuLayer>();
    // Held weakly: the owner holds the menu as its child, and a strong reference back would keep
    // both alive for ever.
    menu->m_owner = engine::weakSelf(owner);
    menu->build();
    return menu;
}

void MenuLayer::build() {
    m_pnlMenu = loadScreenPanel(*this, kLayout, kPanel);
    if (!m_pnlMenu) return;
    m_imgMenu = m_pnlMenu->getChildByNameRecursive("imgMenu");
    m_pnlMenu->setTouchCallback(weakClick(*this, &MenuLayer::touchOutSide));

    // The popup buttons carry the type of their popup.
    const struct {
        const char* name;
        int tag;
    } popups[] = {{"btnSuKien", kTagEvent},
                  {"btnDoiThe", kTagCardExchange},
                  {"btnDoiTien", kTagMoneyExchange},
                  {"btnMoiBan", kTagInvite}};
    // The tag set here is what touchPopup() later reads from its sender and passes to
    // PopupLayer::create(), so one handler serves all four buttons.
    for (const auto& popup : popups)
        if (auto button = bindClick(*m_pnlMenu, popup.name, *this, &MenuLayer::touchPopup))
            button->setTag(popup.tag);
    bindClick(*m_pnlMenu, "btnDoiPass", *this, &MenuLayer::touchDoiPass);
    bindClick(*m_pnlMenu, "btnHistory", *this, &MenuLayer::touchHistory);
    bindClick(*m_pnlMenu, "btnVD", *this, &MenuLayer::touchVinhDanh);
    bindClick(*m_pnlMenu, "btnExit", *this, &MenuLayer::touchExit);
    bindClick(*m_pnlMenu, "btnHoTro", *this, &MenuLayer::touchHoTro);
    bindClick(*m_pnlMenu, "btnTavoVip", *this, &MenuLayer::touchTavoVip);
    bindClick(*m_pnlMenu, "btnSound", *this, &MenuLayer::touchSound);
    m_btIconSound = m_pnlMenu->getChildByNameRecursive("btIconSound");

    // The reduced lobby has no events, exchanges, invitations, support or jackpot history.
    for (const char* name : {"btnSuKien", "btnDoiThe", "btnMoiBan", "btnDoiTien", "btnHoTro", "btnTavoVip"})
        if (auto button = m_pnlMenu->getChildByNameRecursive(name)) button->setVisible(g_bNewVersion);
    showSoundSwitch();
}

void MenuLayer::showSoundSwitch() {
    if (m_btIconSound) m_btIconSound->setBright(g_bSound);
}

void MenuLayer::openOnOwner(const std::shared_ptr<engine::Node>& screen, int zOrder) {
    // The screen was made before this call, so a history list, for one, has already sent its
    // request. With the owner gone the screen is not added anywhere, but the menu is still
    // removed.
    if (auto owner = m_owner.lock(); owner && screen) owner->addChild(screen, zOrder);
    // Comes last, as leaving the parent may release the last reference to the menu.
    removeFromParent();
}

void MenuLayer::touchPopup(Widget* sender) {
    if (!sender) return;
    openOnOwner(PopupLayer::create(sender->getTag()), kZOrderPopup);
}

void MenuLayer::touchDoiPass() {
    openOnOwner(DoiMKLayer::create(), kZOrderScreen);
}

void MenuLayer::touchHistory() {
    openOnOwner(LichSuLayer::create(LichSuLayer::kModeHistory), kZOrderScreen);
}

void MenuLayer::touchTavoVip() {
    openOnOwner(LichSuLayer::create(LichSuLayer::kModeJackpot), kZOrderScreen);
}

void MenuLayer::touchVinhDanh() {
    openOnOwner(VinhDanhLayer::create(), kZOrderScreen);
}

void MenuLayer::touchExit() {
    openOnOwner(DialogLayer::createDialogExit(), kZOrderScreen);
}

void MenuLayer::touchHoTro() {
    engine::UrlOpener::open(config::text({"fp"}));
}

void MenuLayer::touchSound() {
    // Flipped first, because the icon and the stored setting below both take the new value.
    g_bSound = !g_bSound;
    showSoundSwitch();
    engine::StoredSettings::instance().setBool(stored::kSound, g_bSound);
    playSound(0);  // the background music starts or stops with the switch
}

void MenuLayer::touchOutSide() {
    // One slide: touches during it change nothing.
    if (m_bClosing) return;
    // Never reset: the menu is on its way out, and a second slide would move the body further and
    // remove the menu twice.
    m_bClosing = true;
    // Without a body there is nothing to slide, so the menu goes at once.
    if (!m_imgMenu) {
        removeFromParent();
        return;
    }
    // The removal is the second step of the sequence, so it waits for the slide to end. The
    // callback holds the menu weakly, since the menu owns the widget that runs the action.
    m_imgMenu->runAction(
        engine::Sequence::create({engine::MoveBy::create(kSlideSeconds, engine::Vec2(kSlideDistance, 0)),
                                  engine::CallFunc::create([weak = engine::weakSelf(*this)] {
                                      if (auto self = weak.lock()) self->removeFromParent();
                                  })}));
}
