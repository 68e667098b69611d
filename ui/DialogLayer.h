// DialogLayer: the one dialog of the game, in three forms built from the layout "Dialog.csb": the
// waiting dialog (a turning spinner that removes itself after 40 s), the confirm dialog (a title,
// a message, an OK and a close button, each optionally bound to an action of the screen that
// opened it; without actions it is the message dialog) and the exit dialog (quit, or open the
// portal's own application). A screen adds a dialog as its child; the tags and z-orders are in
// app/ScreenHelpers.h. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class Panel;
}

class DialogLayer : public engine::Node {
public:
    // Not deduced, so that a caller may pass nullptr for "none" and a method of a base class.
    template <class T>
    using Method = std::type_identity_t<void (T::*)()>;

    static constexpr double kWaitingSeconds = 40;
    static constexpr int kTagExitOk = 1;     // the exit form's "btnOk": ends the application
    static constexpr int kTagConfirmOk = 2;  // the confirm form's "btnOK"
    static constexpr const char* kPortalAppName = "Tavo Vip";

    static std::shared_ptr<DialogLayer> createDialogWaiting();

    // `okAction` and `closeAction` are methods of `target`, or null for none. OK shows only with an
    // OK action and the full lobby (g_bNewVersion). Close without a close action removes the
    // dialog; with one, the action decides. An action runs only while its target lives, and keeps
    // it alive while it runs, so it may remove the dialog or the target itself. An empty title
    // keeps the layout's own.
    template <class T>
    static std::shared_ptr<DialogLayer> createDialogConfirm(T* target, Method<T> okAction,
                                                            Method<T> closeAction, const std::string& message,
                                                            const std::string& title) {
        static_assert(std::is_base_of_v<engine::Node, T>, "the target of a dialog is a screen node");
        return createConfirm(target ? target->weak_from_this() : std::weak_ptr<engine::Node>(),
                             bindAction<T>(okAction), bindAction<T>(closeAction), message, title);
    }

    static std::shared_ptr<DialogLayer> createDialogExit();

    void closeDialog();
    // When enabled, the dialog removes itself after that many seconds of running.
    void autoCloseDialog(bool enabled, double seconds);

    // The button handlers; each acts at the end of a touch and plays the click sound first.
    void touchOK(engine::ui::Widget* sender);
    void touchClose(engine::ui::Widget* sender);
    void touchPlay(engine::ui::Widget* sender);

protected:
    // One dim layer at most: over another one (a form's backdrop, another dialog) the dialog
    // leaves its own backdrop clear and still takes the touches. Checked every frame while it is
    // shown, so that it dims again once the one below has gone.
    void onEnter() override;

private:
    using Action = std::function<void(engine::Node& target)>;

    void updateDim();

    template <class T>
    static Action bindAction(Method<T> action) {
        if (!action) return {};
        return [action](engine::Node& target) { (static_cast<T&>(target).*action)(); };
    }

    static std::shared_ptr<DialogLayer> createConfirm(std::weak_ptr<engine::Node> target, Action okAction,
                                                      Action closeAction, const std::string& message,
                                                      const std::string& title);
    static std::shared_ptr<DialogLayer> createCommon();

    void showOnly(engine::Node* shown);
    // Binds a button found below `from` to a click handler; returns it (null when the layout lacks
    // it).
    using Handler = void (DialogLayer::*)(engine::ui::Widget*);
    engine::ui::Widget* bindButton(const engine::Node* from, const std::string& name, Handler handler);
    // Runs an action on the live target; with no live target the dialog goes instead of staying
    // on screen with a button that does nothing.
    void callOnTarget(const Action& action);

    std::shared_ptr<engine::ui::Panel> m_root;     // "LayoutDialog"
    std::optional<engine::Color4B> m_dim;          // the root panel's backdrop colour
    std::shared_ptr<engine::Node> m_confirmPanel;  // "pnlNonify"
    std::shared_ptr<engine::Node> m_exitPanel;     // "pnlThoat"
    std::shared_ptr<engine::Node> m_spinner;       // "imgLoading"
    std::weak_ptr<engine::Node> m_target;          // confirm form only
    Action m_okAction;
    Action m_closeAction;
};
