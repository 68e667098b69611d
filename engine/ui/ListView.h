// ListView: a vertical list of widgets that the player scrolls by dragging. Main thread only.
//
// The items are children of the list, stacked from its top downwards with a margin between them
// and placed across by the gravity; the list clips them to its content rectangle. Dragging (on an
// item or between items) scrolls the list, never past its first or last item. Released while the
// finger still moves (at kFlingSpeed or more), the list flings on with that speed, slowing down
// (FlingMotion), and stops at either end with a short elastic bounce. A touch while the list moves
// (a fling, a bounce or a scroll by code) stops it and belongs to the list: the item under the
// finger hears nothing of it, so stopping the list never presses an item. The list lays its items
// out again when they are inserted or removed and before each frame is drawn; after changing an
// item's size or the list's own, refreshView() does it at once.
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/DragTracker.h"
#include "engine/ui/FlingMotion.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollMotion.h"

namespace engine::ui {

class ListView : public Panel {
public:
    enum class Gravity { Left, Center, Right };

    // Points per second of the finger at the release, below which the list stops with it.
    static constexpr float kFlingSpeed = 50;
    // The fastest fling, whatever the finger did.
    static constexpr float kFastestFling = 6000;

    // Touch on, clipping on, anchor (0, 0).
    static std::shared_ptr<ListView> create();
    ListView();

    void pushBackCustomItem(std::shared_ptr<Widget> item);
    // Index past the end appends. An item that already has a parent is refused (logged).
    void insertCustomItem(std::shared_ptr<Widget> item, size_t index);
    void removeItem(size_t index);
    void removeAllItems();
    std::vector<std::shared_ptr<Widget>> getItems() const;
    // Null past the end.
    std::shared_ptr<Widget> getItem(size_t index) const;
    // The position of the item in the list, or -1.
    int getIndex(const Widget& item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_margin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return m_gravity; }

    // Lays the items out again, keeping the scroll offset inside the new range.
    void refreshView();

    // How far the list is scrolled down: 0 shows the first item at the top, getMaxScrollOffset()
    // shows the last one at the bottom.
    float getScrollOffset() const { return m_offset; }
    float getMaxScrollOffset() const;
    // The height of the stacked items and their margins.
    float getInnerHeight() const { return m_innerHeight; }

    void jumpToTop();
    void jumpToBottom();
    // Scrolls in `seconds` of frame time; slowing down towards the end when `attenuated`.
    void scrollToTop(double seconds, bool attenuated);
    void scrollToBottom(double seconds, bool attenuated);
    // Whether the list moves by itself: a fling, its bounce or a scroll by code.
    bool isScrolling() const { return m_motion.isActive() || m_fling.isActive(); }
    // How far the bounce shows the items past the end: negative above the first, positive below
    // the last; 0 at rest.
    float getOvershoot() const { return m_overshoot; }

    void draw(RenderContext& context, const Affine& toWorld) override;

protected:
    bool interceptTouch(TouchPhase phase, const Touch& touch, Widget& origin) override;

private:
    void setOffset(float offset);
    void placeItems();
    void scrollTo(float offset, double seconds, bool attenuated);
    // Forgets the items that are gone or were taken out of the list some other way
    // (removeAllChildren, removeFromParent), and returns the others.
    std::vector<std::shared_ptr<Widget>> liveItems();
    void store(const std::vector<std::shared_ptr<Widget>>& items);
    void stopScrolling();
    void fling(float speed);

    // Weak: the list owns its items as children, and an item taken out some other way must go.
    std::vector<std::weak_ptr<Widget>> m_items;
    float m_margin = 0;
    Gravity m_gravity = Gravity::Center;
    float m_offset = 0;
    float m_innerHeight = 0;
    float m_overshoot = 0;
    ScrollMotion m_motion;
    FlingMotion m_fling;
    DragTracker m_drag{DragTracker::Axis::Vertical};
};

}  // namespace engine::ui
