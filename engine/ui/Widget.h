// Widget: a node that the player can touch, the base of every kind in engine/ui. Main thread only.
//
// Contents
//   1. Creation
//   2. Touch: enabling, the callback, hit testing
//   3. Look: bright or dimmed, pressed
//   4. Finding widgets by name
//   5. For the kinds: hooks
//
// A widget with touch enabled claims the touches that begin on it and swallows them, so that
// nothing behind it hears them: a full-screen panel that takes touches is modal. The callback
// hears every phase; a touch that ends outside the widget is reported Cancelled, not Ended.
// A touch that begins on a widget inside a list or page view is watched by that view too, which
// takes it over once it turns into a drag (the widget then hears Cancelled), or at once when it
// stops the view moving (the widget then hears nothing of it).
//
// A widget draws its own look (images, text) in its draw hook, not as child nodes, so its
// children are only those the caller added: removeAllChildren() keeps the look.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/event/TouchDispatcher.h"
#include "engine/scene/Node.h"

namespace engine::ui {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget* sender, TouchPhase phase)>;

    // ---- 1. Creation ----------------------------------------------------------------------------
    // A plain widget: no look, touch off, anchor (0, 0).
    static std::shared_ptr<Widget> create();
    Widget() = default;

    // ---- 2. Touch -------------------------------------------------------------------------------
    // Off by default for panels, texts and images, on for the kinds that are made to be touched.
    // Turning it off ends a touch in progress on the widget without a further report.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // On by default: a touch the widget claims is hidden from the widgets behind it.
    void setSwallowTouches(bool swallow);
    bool isSwallowingTouches() const { return m_swallowTouches; }
    // The callback may remove the widget or any ancestor, and may replace itself.
    void setTouchCallback(TouchCallback callback) { m_touchCallback = std::move(callback); }

    // Whether a touch beginning at this design-space point would be the widget's: it takes
    // touches, it and every ancestor are visible, the point is inside its content rectangle and
    // inside the rectangle of every clipping ancestor. Widgets in front are not considered.
    bool acceptsTouchAt(Vec2 worldPoint) const;
    // Whether the point is inside the content rectangle as far as clipping ancestors show it.
    bool isInsideVisibleArea(Vec2 worldPoint) const;

    // Where the current or last touch on the widget began, last moved and ended (design space).
    Vec2 getTouchBeganPosition() const { return m_touchBeganPosition; }
    Vec2 getTouchMovePosition() const { return m_touchMovePosition; }
    Vec2 getTouchEndPosition() const { return m_touchEndPosition; }

    // ---- 3. Look --------------------------------------------------------------------------------
    // A widget that is not bright shows its disabled look (a button's disabled image when it has
    // one, otherwise its look drawn in grey). Only the look: touches are setTouchEnabled's.
    void setBright(bool bright);
    bool isBright() const { return m_bright; }
    // Whether a touch that began on the widget is held over it.
    bool isHighlighted() const { return m_highlighted; }

    // ---- 4. Finding widgets by name -------------------------------------------------------------
    // The first descendant with the name (depth first, in child order), if it is a T.
    template <class T = Widget>
    std::shared_ptr<T> getChildByNameRecursive(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(findDescendantByName(name));
    }

protected:
    // ---- 5. Hooks -------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;

    // The kind's own response to a phase of a touch on it, before the callback hears it.
    virtual void onTouch(TouchPhase /*phase*/) {}
    // The look to show changed: bright, or highlighted.
    virtual void onLookChanged() {}
    // Every phase of a touch on `origin` (this widget or a descendant) passes this hook of origin
    // and of each ancestor widget, nearest first. Returning true from Began or Moved takes the
    // touch over (the nearest that does): the others hear Cancelled here, and the rest of the touch
    // goes to this hook alone. When the taker is not origin, origin's callback hears nothing of a
    // touch taken at Began, and Cancelled then nothing more of one taken at a move.
    virtual bool interceptTouch(TouchPhase /*phase*/, const Touch& /*touch*/, Widget& /*origin*/) {
        return false;
    }

    // Whether the look is dimmed: not bright.
    bool isDimmed() const { return !m_bright; }

private:
    bool handleBegan(const Touch& touch);
    void handleMoved(const Touch& touch);
    void handleEnded(const Touch& touch, bool cancelled);
    void report(TouchPhase phase);
    void setHighlighted(bool highlighted);
    void listen();
    void stopListening();
    std::vector<std::shared_ptr<Widget>> watchers();

    TouchCallback m_touchCallback;
    TouchDispatcher::ListenerId m_listener = 0;
    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_bright = true;
    bool m_highlighted = false;
    bool m_touching = false;              // a touch that began on this widget is going on
    std::weak_ptr<Widget> m_takenOverBy;  // the ancestor that took the touch over
    Vec2 m_touchBeganPosition;
    Vec2 m_touchMovePosition;
    Vec2 m_touchEndPosition;
};

}  // namespace engine::ui
