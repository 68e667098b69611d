// PageView: pages side by side, one shown at a time; the player swipes left or right to turn them.
// Main thread only.
//
// The pages are children of the view, each given the view's size, and the view clips them. A
// drag moves the pages with the finger; at the release they glide to the next page when the finger
// was moving left at kTurnSpeed or more (a flick), or the drag went left by more than kTurnFraction
// of the width; to the previous one likewise to the right; else back to the current page. A flick
// outwards at the first or the last page bounces (FlingMotion) instead. A touch while the pages
// glide or bounce stops them and belongs to the view: the widget under the finger hears nothing of
// it, and at its release the pages glide to the nearest one unless it swiped.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/DragTracker.h"
#include "engine/ui/FlingMotion.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollMotion.h"

namespace engine::ui {

class PageView : public Panel {
public:
    using PageChangedCallback = std::function<void(PageView* sender, size_t pageIndex)>;

    static constexpr float kTurnFraction = 0.15f;
    static constexpr double kTurnSeconds = 0.3;
    // Points per second of the finger at the release.
    static constexpr float kTurnSpeed = 300;

    // Touch on, clipping on, anchor (0, 0).
    static std::shared_ptr<PageView> create();
    PageView();

    void addPage(std::shared_ptr<Widget> page);
    // Index past the end appends. A page that already has a parent is refused (logged).
    void insertPage(std::shared_ptr<Widget> page, size_t index);
    void removePageAtIndex(size_t index);
    void removeAllPages();
    std::vector<std::shared_ptr<Widget>> getPages() const;
    // Null past the end.
    std::shared_ptr<Widget> getPage(size_t index) const;

    // The page shown, or being turned to; 0 without pages.
    size_t getCurrentPageIndex() const { return m_current; }
    // Shows the page at once. An index past the last page means the last page.
    void setCurrentPageIndex(size_t index);
    // Turns to the page in kTurnSeconds of frame time.
    void scrollToPage(size_t index);
    // Called whenever the current page index changes: a swipe or a flick (at the release), a turn
    // asked by code, a removed page. The callback may turn the page again.
    void setPageChangedCallback(PageChangedCallback callback) { m_pageChanged = std::move(callback); }

    // How far the pages are moved left: the current page's index times the width when at rest.
    float getScrollOffset() const { return m_offset; }
    // How far a bounce shows the pages past the first (negative) or the last (positive); 0 at rest.
    float getOvershoot() const { return m_overshoot; }

    // Lays the pages out again after the view's size changed.
    void refreshView();

    void draw(RenderContext& context, const Affine& toWorld) override;

protected:
    bool interceptTouch(TouchPhase phase, const Touch& touch, Widget& origin) override;

private:
    // Forgets the pages that are gone or were taken out of the view some other way, and returns
    // the others.
    std::vector<std::shared_ptr<Widget>> livePages();
    void store(const std::vector<std::shared_ptr<Widget>>& pages);
    void placePages();
    void setOffset(float offset);
    float maxOffset(size_t pageCount) const;
    void glideTo(size_t index);
    void stopGliding();
    void settleAfterDrag(float speed);
    void bounce(float speed);
    // Makes `index` the current page and tells the callback when that changed it.
    void setCurrent(size_t index);
    float restOffset() const { return getContentSize().width * static_cast<float>(m_current); }

    // Weak: the view owns its pages as children, and a page taken out some other way must go.
    std::vector<std::weak_ptr<Widget>> m_pages;
    size_t m_current = 0;
    float m_offset = 0;
    float m_overshoot = 0;
    Size m_laidOutSize;
    ScrollMotion m_motion;
    FlingMotion m_bounce;
    DragTracker m_drag{DragTracker::Axis::Horizontal};
    PageChangedCallback m_pageChanged;
};

}  // namespace engine::ui
