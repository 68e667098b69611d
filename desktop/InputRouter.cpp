/*
 * Keeps a small state machine between window events and the engine. A press opens a touch, and
 * moves and the release count only while it is open; losing the focus or minimising cancels it.
 * Text and key events go to whichever edit box has the focus when they arrive, and the background
 * flag pairs each entry to the background with one return.
 */
#include "desktop/InputRouter.h"

#include <utility>

#include "desktop/DesignSpace.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/EditBox.h"

// The size is asked for at every conversion, so a resized window maps correctly from the next
// event on.
InputRouter::InputRouter(engine::Application& application, std::function<engine::Size()> windowSize)
    : m_application(application), m_windowSize(std::move(windowSize)) {}

engine::Vec2 InputRouter::toDesign(engine::Vec2 windowPoint) const {
    return windowToDesign(windowPoint, m_windowSize(), engine::Director::instance().displayConfig());
}

// Uses the last stored location because the events that lead here are handled without a position
// of their own. Does nothing when no touch is open.
void InputRouter::cancelTouch() {
    if (m_touching) engine::TouchDispatcher::instance().touchCancelled(m_touchLocation);
    m_touching = false;
}

void InputRouter::handle(const SdlPlatform::Event& event) {
    using Kind = SdlPlatform::Event::Kind;
    auto& touches = engine::TouchDispatcher::instance();
    engine::ui::EditBox* box = engine::ui::EditBox::focused();
    switch (event.kind) {
        case Kind::Quit:
            // Only raises a flag; whoever runs the program reads it through isCloseRequested().
            m_closeRequested = true;
            break;
        case Kind::Minimized:
            // Its release would come to a window nobody sees, if at all.
            cancelTouch();
            // A repeated Minimized must not tell the application twice.
            if (!m_inBackground) m_application.applicationDidEnterBackground();
            m_inBackground = true;
            break;
        case Kind::Restored:
            // Also sent when a maximised window goes back to its size: only a minimised one returns.
            if (m_inBackground) m_application.applicationWillEnterForeground();
            m_inBackground = false;
            break;
        case Kind::FocusLost:
            cancelTouch();
            break;
        case Kind::PointerDown:
            m_touchLocation = toDesign(event.position);
            m_touching = true;
            touches.touchBegan(m_touchLocation);
            break;
        case Kind::PointerMoved:
            // Besides plain hovering, this drops the moves that follow a cancelled touch until the
            // next press.
            if (!m_touching) break;
            m_touchLocation = toDesign(event.position);
            touches.touchMoved(m_touchLocation);
            break;
        case Kind::PointerUp:
            // After a cancel the release may still arrive; the touch has already had its end, so
            // it is ignored.
            if (!m_touching) break;
            m_touchLocation = toDesign(event.position);
            m_touching = false;
            touches.touchEnded(m_touchLocation);
            break;
        case Kind::TextInput:
            // With no box focused, typed text is dropped.
            if (box) box->insertText(event.text);
            break;
        case Kind::TextEditing:
            if (box) box->setComposition(event.text);
            break;
        case Kind::Backspace:
            if (box) box->deleteBackward();
            break;
        case Kind::Return:
            if (box) box->pressReturn();
            break;
        case Kind::ShotKey:
            if (m_shotKey) m_shotKey();
            break;
    }
}
