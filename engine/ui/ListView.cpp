// Contents
//   1. Items
//   2. Layout
//   3. Scrolling: by code, by dragging
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine::ui {
namespace {

// Shared by scrollTo and fling, so a single unschedule in stopScrolling ends whichever is running.
constexpr const char* kScrollTimer = "ui.ListView.scroll";

// The space an item takes up in its parent. A mirrored item has a negative scale but still needs
// positive room: 100 wide at scale -0.5 counts as 50.
Size scaledSize(const Node& node) {
    const Size size = node.getContentSize();
    return {size.width * std::fabs(node.getScaleX()), size.height * std::fabs(node.getScaleY())};
}

}  // namespace

std::shared_ptr<ListView> ListView::create() {
    return std::make_shared<ListView>();
}

ListView::ListView() {
    setTouchEnabled(true);
    setClippingEnabled(true);
}

// ---- 1. Items -----------------------------------------------------------------------------------

void ListView::pushBackCustomItem(std::shared_ptr<Widget> item) {
    insertCustomItem(std::move(item), m_items.size());
}

void ListView::insertCustomItem(std::shared_ptr<Widget> item, size_t index) {
    if (!item) {
        log("ListView::insertCustomItem: null item");
        return;
    }
    if (item->getParent()) {
        log("ListView::insertCustomItem: the item already has a parent; call removeFromParent() on it first");
        return;
    }
    // Dropping dead entries first makes `index` count only the items still in the list.
    auto items = liveItems();
    // Passed without a move because the pointer is still needed for the parent check and the
    // insertion below.
    addChild(item);
    if (item->getParent() != this) return;  // refused (logged)
    // An index past the end appends: 9 in a list of three items inserts at 3.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), std::move(item));
    store(items);
    placeItems();
}

void ListView::removeItem(size_t index) {
    auto items = liveItems();
    if (index >= items.size()) return;
    // Keeps the item alive once it is erased from the vector, until removeFromParent has returned.
    const std::shared_ptr<Widget> item = items[index];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    store(items);
    item->removeFromParent();
    placeItems();
}

void ListView::removeAllItems() {
    const auto items = liveItems();
    m_items.clear();
    for (const auto& item : items) {
        item->removeFromParent();
    }
    // Has to stop the motion before the offset is reset, or the next timer step would write its
    // own offset again.
    stopScrolling();
    m_offset = 0;
    placeItems();
}

// m_items holds weak pointers, so an item destroyed or moved to another parent drops out here.
// Being const, this leaves the stale entries in m_items; liveItems also writes the filtered list
// back.
std::vector<std::shared_ptr<Widget>> ListView::getItems() const {
    std::vector<std::shared_ptr<Widget>> items;
    for (const auto& weak : m_items) {
        auto item = weak.lock();
        if (item && item->getParent() == this) items.push_back(std::move(item));
    }
    return items;
}

std::shared_ptr<Widget> ListView::getItem(size_t index) const {
    const auto items = getItems();
    return index < items.size() ? items[index] : nullptr;
}

int ListView::getIndex(const Widget& item) const {
    const auto items = getItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].get() == &item) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::shared_ptr<Widget>> ListView::liveItems() {
    auto items = getItems();
    store(items);
    return items;
}

void ListView::store(const std::vector<std::shared_ptr<Widget>>& items) {
    m_items.assign(items.begin(), items.end());
}

// ---- 2. Layout ----------------------------------------------------------------------------------

void ListView::setItemsMargin(float margin) {
    m_margin = margin;
    placeItems();
}

void ListView::setGravity(Gravity gravity) {
    m_gravity = gravity;
    placeItems();
}

void ListView::refreshView() {
    placeItems();
}

// Uses the height from the last placeItems. Content of 900 in a view of 400 gives 500; content
// shorter than the view gives 0 rather than a negative range.
float ListView::getMaxScrollOffset() const {
    return std::max(0.0f, m_innerHeight - getContentSize().height);
}

// Works in two passes, because the offset can be clamped only once the total height is known, and
// the positions depend on the clamped offset. The overshoot is left out of the clamp, which lets a
// bounce go past the ends.
void ListView::placeItems() {
    const auto items = liveItems();
    const Size view = getContentSize();
    m_innerHeight = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // The margin goes between items only: three items of 50 with a margin of 10 make 170.
        m_innerHeight += scaledSize(*items[i]).height + (i > 0 ? m_margin : 0);
    }
    m_offset = std::clamp(m_offset, 0.0f, getMaxScrollOffset());
    float top = 0;  // of the next item, down from the top of the stack
    for (const auto& item : items) {
        const Size size = scaledSize(*item);
        const Vec2 anchor = item->getAnchorPoint();
        const float left = m_gravity == Gravity::Left    ? 0
                           : m_gravity == Gravity::Right ? view.width - size.width
                                                         : (view.width - size.width) / 2;
        // The y axis points up while the stack grows down. In a view 400 high, a first item of 50
        // has its bottom at 350; an offset of 100 lifts it to 450, above the view.
        const float bottom = view.height - top - size.height + m_offset + m_overshoot;
        // A position refers to the anchor point, so the anchor's share of the size is added to the
        // lower left corner.
        item->setPosition({left + anchor.x * size.width, bottom + anchor.y * size.height});
        top += size.height + m_margin;
    }
}

void ListView::draw(RenderContext& context, const Affine& toWorld) {
    // Also lays out again after items were taken out some other way.
    placeItems();
    Panel::draw(context, toWorld);
}

// ---- 3. Scrolling -------------------------------------------------------------------------------

void ListView::setOffset(float offset) {
    // May be out of range for a moment; placeItems clamps it. Running motions are not stopped
    // here, since their timers call this on every step.
    m_offset = offset;
    placeItems();
}

void ListView::stopScrolling() {
    m_motion.stop();
    m_fling.stop();
    unschedule(kScrollTimer);
    if (m_overshoot != 0) {
        // A bounce stopped half-way: the items go back to the end at once.
        m_overshoot = 0;
        placeItems();
    }
}

void ListView::jumpToTop() {
    stopScrolling();
    setOffset(0);
}

void ListView::jumpToBottom() {
    stopScrolling();
    setOffset(getMaxScrollOffset());
}

void ListView::scrollToTop(double seconds, bool attenuated) {
    scrollTo(0, seconds, attenuated);
}

// The target is computed once, so items added during the scroll do not move it.
void ListView::scrollToBottom(double seconds, bool attenuated) {
    scrollTo(getMaxScrollOffset(), seconds, attenuated);
}

void ListView::scrollTo(float offset, double seconds, bool attenuated) {
    // Must come before the start below, so that no earlier motion or bounce still drives the
    // offset this one begins from.
    stopScrolling();
    if (seconds <= 0) {
        setOffset(offset);
        return;
    }
    m_motion.start(m_offset, offset, seconds, attenuated);
    // A timer never outlives its node, so capturing `this` is safe.
    schedule(
        [this](double dt) {
            // The position is applied before the check for the end, so the last step is not lost.
            setOffset(m_motion.step(dt));
            if (!m_motion.isActive()) unschedule(kScrollTimer);
        },
        0, kScrollTimer);
}

void ListView::fling(float speed) {
    // A list shorter than its view does not move, not even to bounce.
    if (std::fabs(speed) < kFlingSpeed || getMaxScrollOffset() <= 0) return;
    // Positive speed raises the offset, towards the bottom of the list. The cap works in both
    // directions, and the range is fixed for the whole fling.
    m_fling.start(m_offset, std::clamp(speed, -kFastestFling, kFastestFling), 0, getMaxScrollOffset());
    // A timer never outlives its node, so capturing `this` is safe.
    schedule(
        [this](double dt) {
            const FlingMotion::Position position = m_fling.step(dt);
            // Set before setOffset, whose layout pass reads it; the other way round the bounce
            // would be drawn one step late.
            m_overshoot = position.overshoot;
            setOffset(position.offset);
            if (!m_fling.isActive()) unschedule(kScrollTimer);
        },
        0, kScrollTimer);
}

// Returning true claims the touch for the list. A press on a resting list is left to the widget
// below, until move reports a drag.
bool ListView::interceptTouch(TouchPhase phase, const Touch& touch, Widget& /*origin*/) {
    switch (phase) {
        case TouchPhase::Began: {
            // A touch that stops the list is the list's: it presses nothing.
            const bool wasMoving = isScrolling();
            // wasMoving has to be read before this call, which ends the very motion it asks about.
            stopScrolling();
            m_drag.begin(touch.location);
            return wasMoving;
        }
        case TouchPhase::Moved:
            if (const auto delta = m_drag.move(touch.location)) {
                // The content follows the finger: moving it up shows what is further down.
                setOffset(m_offset + *delta);
                return true;
            }
            return false;
        case TouchPhase::Ended: {
            // The content follows the finger, so the offset moves as fast as it went up.
            const float speed = m_drag.isDragging() ? m_drag.releaseSpeed(touch.location) : 0;
            // Comes after the speed is read, because that depends on the drag still being in
            // progress.
            m_drag.end();
            fling(speed);
            return false;
        }
        case TouchPhase::Cancelled:
            // Unlike a normal release, this starts no fling: the list stays where the drag left
            // it.
            m_drag.end();
            return false;
    }
    return false;
}

}  // namespace engine::ui
