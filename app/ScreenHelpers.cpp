/*
 * Attaches dialogs to a screen as tagged children, so that a later call finds them by tag and no
 * screen has to hold a pointer to them.
 */
#include "app/ScreenHelpers.h"

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "ui/DialogLayer.h"

// The removal has to come first: it goes by tag and would take the new dialog away too.
void addLoading(engine::Node& screen) {
    removeLoading(screen);
    screen.addChild(DialogLayer::createDialogWaiting(), kZOrderLoading, kTagLoading);
}

void removeLoading(engine::Node& screen) {
    // Every one: a screen that once held two must still end with none.
    while (screen.getChildByTag(kTagLoading))
        screen.removeChildByTag(kTagLoading);
}

// Unlike addLoading this removes nothing first, so two calls leave two dialogs under kTagDialog.
void showMessage(engine::Node& screen, const std::string& text) {
    screen.addChild(DialogLayer::createDialogConfirm<engine::Node>(nullptr, nullptr, nullptr, text, ""),
                    kZOrderDialog, kTagDialog);
}

// The screen must already be held by a shared_ptr, or weak_from_this gives an empty pointer that
// names no owner.
void removeOwnListeners(engine::Node& screen, std::string_view eventName) {
    engine::EventDispatcher::instance().removeCustomEventListeners(eventName, screen.weak_from_this());
}
