/*
 * Builds the waiting, confirm and exit dialogs from one layout that contains the parts of all
 * three. Each factory starts from createCommon, which loads the layout and looks up the parts,
 * then shows the one it needs and binds that part's buttons to the touch handlers. A confirm
 * dialog holds its target weakly and runs the caller's actions on it only while it is alive. While
 * on stage, a dialog keeps checking whether something beneath it already darkens the screen, and
 * drops or restores its own dimming to match.
 */
#include "ui/DialogLayer.h"

#include <utility>

#include "app/BuildSettings.h"
#include "app/EndApplication.h"
#include "app/GameConfig.h"
#include "app/HostMessages.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/action/CallFunc.h"
#include "engine/action/Delay.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kDimTimer = "DialogLayer::updateDim";

constexpr const char* kLayout = "Dialog.csb";
constexpr int kAutoCloseActionTag = 0x4443;  // lets a second autoCloseDialog replace the first

// Finds a descendant by name and type; one of the wrong type is logged and treated as absent. A
// null start returns null without logging, so a missing panel does not add a line for every button
// in it.
template <class T = engine::Node>
std::shared_ptr<T> findBelow(const engine::Node* from, const std::string& name) {
    if (!from) return nullptr;
    auto found = std::dynamic_pointer_cast<T>(from->findDescendantByName(name));
    if (!found) engine::log("dialog: %s has no %s", kLayout, name.c_str());
    return found;
}

}  // namespace

// The result is never null, but any of its parts can be. The factories rely on showOnly, findBelow
// and bindButton accepting null.
std::shared_ptr<DialogLayer> DialogLayer::createCommon() {
    auto dialog = std::make_shared<DialogLayer>();
    dialog->setContentSize(engine::Director::instance().displayConfig().designSize);
    auto layout = engine::ui::LayoutLoader::load(kLayout);
    if (!layout) return dialog;  // the loader logged why; an empty dialog still closes and times out
    dialog->addChild(layout, 0);
    dialog->m_root = std::dynamic_pointer_cast<engine::ui::Panel>(layout->getChildByName("LayoutDialog"));
    if (!dialog->m_root) {
        engine::log("dialog: %s has no panel LayoutDialog", kLayout);
        return dialog;
    }
    // Kept because updateDim may remove the colour from the panel, and this copy is then what it
    // is restored from.
    dialog->m_dim = dialog->m_root->getBackgroundColor();
    dialog->m_confirmPanel = findBelow(dialog->m_root.get(), "pnlNonify");
    dialog->m_exitPanel = findBelow(dialog->m_root.get(), "pnlThoat");
    dialog->m_spinner = findBelow(dialog->m_root.get(), "imgLoading");
    return dialog;
}

void DialogLayer::onEnter() {
    // Run at once so that the dialog does not first appear with doubled dimming, then repeated by
    // the timer because what lies beneath can change while it is open.
    updateDim();
    schedule([this](double) { updateDim(); }, 0, kDimTimer);
}

// Lets only one layer darken the screen. Two black dims of alpha 128 on top of each other would
// leave about a quarter of the light instead of half. Of two stacked dialogs the lower keeps its
// dim, and the upper takes its own back once the lower is gone.
void DialogLayer::updateDim() {
    const auto scene = engine::Director::instance().runningScene();
    if (!m_root || !m_dim || !scene) return;
    const engine::Size screen = engine::Director::instance().displayConfig().designSize;
    bool dimBelow = false;
    bool reached = false;
    scene->visitInDrawOrder([&](engine::Node& node) {
        // The callback has no way to end the walk, so after a result the remaining nodes are
        // passed over.
        if (reached || dimBelow) return;
        // Nodes visited after the dialog's own panel are drawn over it or belong to it, so they do
        // not count as beneath.
        if (&node == m_root.get()) {
            reached = true;
            return;
        }
        const auto* panel = dynamic_cast<const engine::ui::Panel*>(&node);
        if (!panel) return;
        const auto colour = panel->getBackgroundColor();
        const engine::Size size = panel->getContentSize();
        // Only a translucent panel at least as large as the design size counts. Alpha 0 darkens
        // nothing, and 255 covers what is below instead of dimming it.
        dimBelow = colour && colour->a > 0 && colour->a < 255 && size.width >= screen.width &&
                   size.height >= screen.height;
    });
    // Nothing to do when the panel already has the right state: no colour above another dim, or
    // its colour where there is none.
    if (dimBelow == !m_root->getBackgroundColor()) return;
    if (dimBelow)
        m_root->removeBackgroundColor();
    else
        m_root->setBackgroundColor(engine::Color3B{m_dim->r, m_dim->g, m_dim->b}, m_dim->a);
}

std::shared_ptr<DialogLayer> DialogLayer::createDialogWaiting() {
    auto dialog = createCommon();
    dialog->showOnly(dialog->m_spinner.get());
    if (dialog->m_spinner)
        dialog->m_spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 360)));
    // A request that never completes must not leave the screen blocked.
    dialog->autoCloseDialog(true, kWaitingSeconds);
    return dialog;
}

std::shared_ptr<DialogLayer> DialogLayer::createConfirm(std::weak_ptr<engine::Node> target, Action okAction,
                                                        Action closeAction, const std::string& message,
                                                        const std::string& title) {
    auto dialog = createCommon();
    dialog->m_target = std::move(target);
    dialog->m_okAction = std::move(okAction);
    dialog->m_closeAction = std::move(closeAction);
    dialog->showOnly(dialog->m_confirmPanel.get());

    // Below the confirm panel: the exit panel has a "btnClose" of its own.
    const engine::Node* panel = dialog->m_confirmPanel.get();
    if (auto notify = findBelow<engine::ui::Text>(panel, "lblNotify")) {
        notify->setString(message);
        notify->setVisible(true);
    }
    // An empty title leaves the text that the layout carries.
    if (!title.empty()) {
        if (auto titleText = findBelow<engine::ui::Text>(panel, "lbTitle")) titleText->setString(title);
    }
    dialog->bindButton(panel, "btnClose", &DialogLayer::touchClose);
    if (auto ok = dialog->bindButton(panel, "btnOK", &DialogLayer::touchOK)) {
        ok->setTag(kTagConfirmOk);
        // The reduced lobby offers no OK anywhere.
        ok->setVisible(dialog->m_okAction && g_bNewVersion);
    }
    return dialog;
}

std::shared_ptr<DialogLayer> DialogLayer::createDialogExit() {
    auto dialog = createCommon();
    dialog->showOnly(dialog->m_exitPanel.get());
    const engine::Node* panel = dialog->m_exitPanel.get();
    dialog->bindButton(panel, "btnPlay", &DialogLayer::touchPlay);
    // The tag makes touchOK end the application instead of looking for an action.
    if (auto ok = dialog->bindButton(panel, "btnOk", &DialogLayer::touchOK)) ok->setTag(kTagExitOk);
    // No close action is set on an exit dialog, so touchClose simply closes it.
    dialog->bindButton(panel, "btnClose", &DialogLayer::touchClose);
    return dialog;
}

// Passing null, as happens when the layout lacks the wanted part, hides all three.
void DialogLayer::showOnly(engine::Node* shown) {
    for (engine::Node* part : {m_confirmPanel.get(), m_exitPanel.get(), m_spinner.get()}) {
        if (part) part->setVisible(part == shown);
    }
}

// The returned pointer does not own the button; the layout tree does. It is null when the button
// was not found.
engine::ui::Widget* DialogLayer::bindButton(const engine::Node* from, const std::string& name,
                                            Handler handler) {
    auto button = findBelow<engine::ui::Widget>(from, name);
    if (!button) return nullptr;
    button->setTouchCallback(weakClick(*this, handler));
    return button.get();
}

void DialogLayer::closeDialog() {
    removeFromParent();
}

void DialogLayer::autoCloseDialog(bool enabled, double seconds) {
    // Stopping comes first in both cases: false cancels a pending close, and true restarts the
    // countdown with the new delay.
    stopActionByTag(kAutoCloseActionTag);
    if (!enabled) return;
    auto close = engine::Sequence::create(
        {engine::Delay::create(seconds), engine::CallFunc::create([this] { closeDialog(); })});
    close->setTag(kAutoCloseActionTag);
    runAction(close);
}

// The locked pointer keeps the target alive for the length of the call. With the target gone there
// is nobody to answer, so the dialog just closes. After a successful call it stays open unless the
// action closes it.
void DialogLayer::callOnTarget(const Action& action) {
    auto target = m_target.lock();
    if (!target) {
        closeDialog();
        return;
    }
    action(*target);
}

void DialogLayer::touchOK(engine::ui::Widget* sender) {
    if (sender && sender->getTag() == kTagExitOk) {
        endApplication();
        return;
    }
    if (m_okAction) callOnTarget(m_okAction);
}

void DialogLayer::touchClose(engine::ui::Widget*) {
    if (m_closeAction)
        callOnTarget(m_closeAction);
    else
        closeDialog();
}

// Asks the host to open the portal app, handing over its package name and the mobile site, and
// closes the dialog without ending the game.
void DialogLayer::touchPlay(engine::ui::Widget*) {
    sendOpenApp(kPortalAppName, config::text({"appRef", "package"}), buildSettings().portalMobileSite);
    closeDialog();
}
