// Contents
//   1. Pages
//   2. Layout
//   3. Turning: by code, by swiping
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine::ui {
namespace {

// The glide and the bounce share this name, so stopGliding() ends whichever of them is running
// with one unschedule().
constexpr const char* kGlideTimer = "ui.PageView.glide";

}  // namespace

std::shared_ptr<PageView> PageView::create() {
    return std::make_shared<PageView>();
}

PageView::PageView() {
    setTouchEnabled(true);
    setClippingEnabled(true);
}

// ---- 1. Pages -----------------------------------------------------------------------------------

void PageView::addPage(std::shared_ptr<Widget> page) {
    insertPage(std::move(page), m_pages.size());
}

void PageView::insertPage(std::shared_ptr<Widget> page, size_t index) {
    if (!page) {
        log("PageView::insertPage: null page");
        return;
    }
    if (page->getParent()) {
        log("PageView::insertPage: the page already has a parent; call removeFromParent() on it first");
        return;
    }
    // Taken before addChild(), so `index` counts only the pages still in the view.
    auto pages = livePages();
    addChild(page);
    if (page->getParent() != this) return;  // refused (logged)
    // An index past the end is cut to the size: with 3 pages, 9 inserts at 3.
    pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(std::min(index, pages.size())), std::move(page));
    store(pages);
    placePages();
}

void PageView::removePageAtIndex(size_t index) {
    auto pages = livePages();
    if (index >= pages.size()) return;
    // Keeps the page alive through removeFromParent(), since m_pages holds only weak pointers.
    const std::shared_ptr<Widget> page = pages[index];
    pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(index));
    store(pages);
    page->removeFromParent();
    // Cuts the index to the pages left and lays them out. With 3 pages and the last one current,
    // removing any page makes index 2 into 1 and tells the callback; when the index stays the
    // same, the callback hears nothing.
    setCurrentPageIndex(m_current);
}

void PageView::removeAllPages() {
    const auto pages = livePages();
    m_pages.clear();
    for (const auto& page : pages) {
        page->removeFromParent();
    }
    setCurrentPageIndex(0);
}

std::vector<std::shared_ptr<Widget>> PageView::getPages() const {
    std::vector<std::shared_ptr<Widget>> pages;
    for (const auto& weak : m_pages) {
        auto page = weak.lock();
        // The parent is checked too: a page taken out of the view may still be alive because
        // someone else holds it.
        if (page && page->getParent() == this) pages.push_back(std::move(page));
    }
    return pages;
}

std::shared_ptr<Widget> PageView::getPage(size_t index) const {
    const auto pages = getPages();
    return index < pages.size() ? pages[index] : nullptr;
}

std::vector<std::shared_ptr<Widget>> PageView::livePages() {
    auto pages = getPages();
    store(pages);
    return pages;
}

void PageView::store(const std::vector<std::shared_ptr<Widget>>& pages) {
    m_pages.assign(pages.begin(), pages.end());
}

// ---- 2. Layout ----------------------------------------------------------------------------------

float PageView::maxOffset(size_t pageCount) const {
    // Four pages 300 wide give 900. Without the test for zero, the unsigned `pageCount - 1` would
    // wrap around to a huge number.
    return pageCount == 0 ? 0 : getContentSize().width * static_cast<float>(pageCount - 1);
}

void PageView::refreshView() {
    // A glide under way holds offsets worked out from the old width, so it ends here and the view
    // lands on the current page, which is already the glide's target.
    stopGliding();
    m_offset = getContentSize().width * static_cast<float>(m_current);
    placePages();
}

void PageView::placePages() {
    const auto pages = livePages();
    const Size view = getContentSize();
    // draw() compares this with the content size to notice a resize.
    m_laidOutSize = view;
    // The one place where the offset is kept in range; drags rely on it to stop at the first and
    // the last page.
    m_offset = std::clamp(m_offset, 0.0f, maxOffset(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        Widget& page = *pages[i];
        page.setContentSize(view);
        const Vec2 anchor = page.getAnchorPoint();
        // At width 300 and offset 450, page 1 starts at -150 and page 2 at 150, each half in view.
        // A positive overshoot moves the pages further left, showing space after the last one.
        const float left = view.width * static_cast<float>(i) - m_offset - m_overshoot;
        // A position is that of the anchor point, so the anchor's share of the size is added to
        // the left and bottom edges.
        page.setPosition({left + anchor.x * view.width, anchor.y * view.height});
    }
}

void PageView::draw(RenderContext& context, const Affine& toWorld) {
    if (getContentSize() != m_laidOutSize) {
        refreshView();
    } else {
        placePages();  // also after pages were taken out some other way
    }
    Panel::draw(context, toWorld);
}

// ---- 3. Turning ---------------------------------------------------------------------------------

void PageView::setOffset(float offset) {
    m_offset = offset;
    placePages();
}

// Stops both motions but leaves m_offset where it is, possibly between two pages; the caller
// decides where the pages go from there.
void PageView::stopGliding() {
    m_motion.stop();
    m_bounce.stop();
    unschedule(kGlideTimer);
    if (m_overshoot != 0) {
        // A bounce stopped half-way: the pages go back to the end at once.
        m_overshoot = 0;
        placePages();
    }
}

void PageView::setCurrent(size_t index) {
    if (index == m_current) return;
    // Stored before the callback runs, so that a turn asked for inside it starts from the new
    // index.
    m_current = index;
    if (m_pageChanged) {
        // A copy: the callback may replace itself.
        const PageChangedCallback callback = m_pageChanged;
        callback(this, index);
    }
}

void PageView::setCurrentPageIndex(size_t index) {
    const size_t count = livePages().size();
    stopGliding();
    const size_t shown = count == 0 ? 0 : std::min(index, count - 1);
    // The pages are in place before setCurrent() calls out, so the callback finds the view at rest
    // on the new page.
    setOffset(getContentSize().width * static_cast<float>(shown));
    setCurrent(shown);
}

void PageView::scrollToPage(size_t index) {
    const size_t count = livePages().size();
    glideTo(count == 0 ? 0 : std::min(index, count - 1));
}

void PageView::glideTo(size_t index) {
    stopGliding();
    // Starts at the offset reached, not at a page's edge, so a turn that interrupts another or
    // follows a drag goes on without a jump.
    m_motion.start(m_offset, getContentSize().width * static_cast<float>(index), kTurnSeconds, true);
    // A timer never outlives its node, so capturing `this` is safe.
    schedule(
        [this](double dt) {
            setOffset(m_motion.step(dt));
            if (!m_motion.isActive()) unschedule(kGlideTimer);
        },
        0, kGlideTimer);
    // Last: the callback may turn again.
    setCurrent(index);
}

void PageView::bounce(float speed) {
    stopGliding();
    m_bounce.start(m_offset, speed, 0, maxOffset(livePages().size()));
    schedule(
        [this](double dt) {
            const FlingMotion::Position position = m_bounce.step(dt);
            // Set before setOffset(), which places the pages using both values.
            m_overshoot = position.overshoot;
            setOffset(position.offset);
            if (!m_bounce.isActive()) unschedule(kGlideTimer);
        },
        0, kGlideTimer);
}

void PageView::settleAfterDrag(float speed) {
    // With a width of 300, a slow drag turns the page once it has moved more than 45 points. A
    // flick outweighs the distance: pages dragged 100 to the left and then flicked right do not go
    // to the next page.
    const float width = getContentSize().width;
    const float moved = m_offset - restOffset();
    const size_t count = livePages().size();
    // The pages follow the finger: a finger moving left moves the offset up.
    const float offsetSpeed = -speed;
    const bool towardsNext =
        offsetSpeed >= kTurnSpeed || (offsetSpeed > -kTurnSpeed && moved > width * kTurnFraction);
    const bool towardsPrevious =
        offsetSpeed <= -kTurnSpeed || (offsetSpeed < kTurnSpeed && moved < -width * kTurnFraction);
    if (towardsNext && m_current + 1 < count) {
        glideTo(m_current + 1);
    } else if (towardsPrevious && m_current > 0) {
        glideTo(m_current - 1);
    } else if (std::fabs(offsetSpeed) >= kTurnSpeed && m_offset == restOffset()) {
        // Beyond an end the offset is clamped to exactly the resting offset, which is why the
        // equality test holds there.
        bounce(offsetSpeed);  // a flick outwards at the first or the last page
    } else {
        // The index stays the same, so this glide back tells the callback nothing.
        glideTo(m_current);
    }
}

bool PageView::interceptTouch(TouchPhase phase, const Touch& touch, Widget& /*origin*/) {
    switch (phase) {
        case TouchPhase::Began: {
            // A touch that stops the pages is the view's: it presses nothing.
            const bool wasMoving = m_motion.isActive() || m_bounce.isActive();
            if (wasMoving) {
                stopGliding();
                const float width = getContentSize().width;
                // The turn had already made its target current. Stopped at offset 400 of width
                // 300, the nearest page is 1; if that is not the target, the index goes back and
                // the callback is told. A zero width is left out because of the division.
                if (width > 0) setCurrent(static_cast<size_t>(std::lround(m_offset / width)));
            }
            // Tracked even when the touch goes on to a widget, so that a drag beginning on a
            // page's content can still turn the pages.
            m_drag.begin(touch.location);
            return wasMoving;
        }
        case TouchPhase::Moved:
            if (const auto delta = m_drag.move(touch.location)) {
                // The page-changed callback or other code may have started a turn since the press;
                // the finger takes over from it.
                stopGliding();
                // The pages follow the finger: moving it left brings the next page in.
                setOffset(m_offset - *delta);
                return true;
            }
            return false;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            const bool dragged = m_drag.isDragging();
            // A cancelled touch counts as speed 0, so only the distance dragged can turn the page.
            const float speed =
                dragged && phase == TouchPhase::Ended ? m_drag.releaseSpeed(touch.location) : 0;
            m_drag.end();
            if (dragged) {
                settleAfterDrag(speed);
            } else if (m_offset != restOffset()) {
                glideTo(m_current);  // stopped on the way: on to the nearest page
            }
            return false;
        }
    }
    return false;
}

}  // namespace engine::ui
