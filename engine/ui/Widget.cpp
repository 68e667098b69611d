// Contents
//   1. Touch: listening, hit testing
//   2. Touch: the phases
//   3. Look
#include "engine/ui/Widget.h"

namespace engine::ui {

std::shared_ptr<Widget> Widget::create() {
    return std::make_shared<Widget>();
}

// ---- 1. Touch: listening, hit testing -----------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    if (!isRunning()) return;
    if (enabled) {
        listen();
    } else {
        stopListening();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    if (swallow == m_swallowTouches) return;
    m_swallowTouches = swallow;
    // The dispatcher reads the flag from the listener, so a running widget listens anew.
    if (m_listener != 0) {
        stopListening();
        listen();
    }
}

void Widget::onEnter() {
    Node::onEnter();
    if (m_touchEnabled) listen();
}

void Widget::onExit() {
    stopListening();
    Node::onExit();
}

void Widget::listen() {
    if (m_listener != 0) return;
    // The dispatcher calls these only while this node lives, so capturing `this` is safe.
    m_listener = TouchDispatcher::instance().addListener(
        *this, {.onBegan = [this](const Touch& touch) { return handleBegan(touch); },
                .onMoved = [this](const Touch& touch) { handleMoved(touch); },
                .onEnded = [this](const Touch& touch) { handleEnded(touch, false); },
                .onCancelled = [this](const Touch& touch) { handleEnded(touch, true); },
                .swallow = m_swallowTouches});
}

void Widget::stopListening() {
    if (m_listener != 0) TouchDispatcher::instance().removeListener(m_listener);
    m_listener = 0;
    m_touching = false;
    m_takenOverBy.reset();
    setHighlighted(false);
}

bool Widget::isInsideVisibleArea(Vec2 worldPoint) const {
    if (!hitTest(worldPoint)) return false;
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (ancestor->isClippingEnabled() && !ancestor->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::acceptsTouchAt(Vec2 worldPoint) const {
    if (!m_touchEnabled) return false;
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return isInsideVisibleArea(worldPoint);
}

std::vector<std::shared_ptr<Widget>> Widget::watchers() {
    std::vector<std::shared_ptr<Widget>> chain;
    for (Node* node = this; node; node = node->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(node)) {
            if (auto held = widget->weak_from_this().lock()) {
                chain.push_back(std::static_pointer_cast<Widget>(std::move(held)));
            }
        }
    }
    return chain;
}

// ---- 2. Touch: the phases -----------------------------------------------------------------------
// The watchers of a touch are the widget itself and its ancestor widgets, nearest first; the one
// that takes the touch over hears the rest of it alone. Each phase holds the watchers while it
// runs: a callback may remove any of them.

bool Widget::handleBegan(const Touch& touch) {
    if (!acceptsTouchAt(touch.location)) return false;
    const auto chain = watchers();
    m_touching = true;
    m_takenOverBy.reset();
    m_touchBeganPosition = m_touchMovePosition = touch.location;
    std::shared_ptr<Widget> owner;
    for (const auto& watcher : chain) {
        if (watcher->interceptTouch(TouchPhase::Began, touch, *this) && !owner) owner = watcher;
    }
    if (owner) {
        m_takenOverBy = owner;
        for (const auto& other : chain) {
            if (other != owner) other->interceptTouch(TouchPhase::Cancelled, touch, *this);
        }
        // The touch is claimed, so nothing behind hears it, yet this widget hears none of it.
        if (owner.get() != this) return true;
    }
    setHighlighted(true);
    report(TouchPhase::Began);
    return true;
}

void Widget::handleMoved(const Touch& touch) {
    if (!m_touching) return;
    const auto chain = watchers();
    m_touchMovePosition = touch.location;
    auto owner = m_takenOverBy.lock();
    if (!owner) {
        for (const auto& watcher : chain) {
            if (!watcher->interceptTouch(TouchPhase::Moved, touch, *this)) continue;
            owner = watcher;
            m_takenOverBy = owner;
            for (const auto& other : chain) {
                if (other != owner) other->interceptTouch(TouchPhase::Cancelled, touch, *this);
            }
            if (owner.get() == this) break;
            setHighlighted(false);
            report(TouchPhase::Cancelled);
            return;
        }
    } else {
        owner->interceptTouch(TouchPhase::Moved, touch, *this);
    }
    if (owner && owner.get() != this) return;
    setHighlighted(isInsideVisibleArea(touch.location));
    report(TouchPhase::Moved);
}

void Widget::handleEnded(const Touch& touch, bool cancelled) {
    if (!m_touching) return;
    const auto chain = watchers();
    m_touching = false;
    m_touchEndPosition = touch.location;
    const TouchPhase phase = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
    const auto owner = m_takenOverBy.lock();
    m_takenOverBy.reset();
    if (owner) {
        owner->interceptTouch(phase, touch, *this);
        if (owner.get() != this) return;
    } else {
        for (const auto& watcher : chain) {
            watcher->interceptTouch(phase, touch, *this);
        }
    }
    const bool inside = !cancelled && isInsideVisibleArea(touch.location);
    setHighlighted(false);
    report(inside ? TouchPhase::Ended : TouchPhase::Cancelled);
}

void Widget::report(TouchPhase phase) {
    onTouch(phase);
    // A copy: the callback may replace itself while it runs.
    if (const TouchCallback callback = m_touchCallback) callback(this, phase);
}

// ---- 3. Look ------------------------------------------------------------------------------------

void Widget::setBright(bool bright) {
    if (bright == m_bright) return;
    markDrawChanged();
    m_bright = bright;
    onLookChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) return;
    markDrawChanged();
    m_highlighted = highlighted;
    onLookChanged();
}

}  // namespace engine::ui
