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
    auto pages = livePages();
    addChild(page);
    if (page->getParent() != this) return;  // refused (logged)
    pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(std::min(index, pages.size())), std::move(page));
    store(pages);
    placePages();
}

void PageView::removePageAtIndex(size_t index) {
    auto pages = livePages();
    if (index >= pages.size()) return;
    const std::shared_ptr<Widget> page = pages[index];
    pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(index));
    store(pages);
    page->removeFromParent();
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
    return pageCount == 0 ? 0 : getContentSize().width * static_cast<float>(pageCount - 1);
}

void PageView::refreshView() {
    stopGliding();
    m_offset = getContentSize().width * static_cast<float>(m_current);
    placePages();
}

void PageView::placePages() {
    const auto pages = livePages();
    const Size view = getContentSize();
    m_laidOutSize = view;
    m_offset = std::clamp(m_offset, 0.0f, maxOffset(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        Widget& page = *pages[i];
        page.setContentSize(view);
        const Vec2 anchor = page.getAnchorPoint();
        const float left = view.width * static_cast<float>(i) - m_offset;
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

void PageView::stopGliding() {
    m_motion.stop();
    unschedule(kGlideTimer);
}

void PageView::setCurrentPageIndex(size_t index) {
    const size_t count = livePages().size();
    stopGliding();
    m_current = count == 0 ? 0 : std::min(index, count - 1);
    setOffset(getContentSize().width * static_cast<float>(m_current));
}

void PageView::scrollToPage(size_t index) {
    const size_t count = livePages().size();
    glideTo(count == 0 ? 0 : std::min(index, count - 1));
}

void PageView::glideTo(size_t index) {
    stopGliding();
    m_current = index;
    m_motion.start(m_offset, getContentSize().width * static_cast<float>(index), kTurnSeconds, true);
    // A timer never outlives its node, so capturing `this` is safe.
    schedule(
        [this](double dt) {
            setOffset(m_motion.step(dt));
            if (!m_motion.isActive()) unschedule(kGlideTimer);
        },
        0, kGlideTimer);
}

void PageView::settleAfterDrag() {
    const float width = getContentSize().width;
    const float moved = m_offset - width * static_cast<float>(m_current);
    size_t target = m_current;
    if (moved > width * kTurnFraction && m_current + 1 < livePages().size()) {
        ++target;
    } else if (moved < -width * kTurnFraction && m_current > 0) {
        --target;
    }
    const bool turned = target != m_current;
    glideTo(target);
    if (turned && m_pageChanged) {
        // A copy: the callback may replace itself.
        const PageChangedCallback callback = m_pageChanged;
        callback(this, target);
    }
}

bool PageView::interceptTouch(TouchPhase phase, const Touch& touch, Widget& /*origin*/) {
    switch (phase) {
        case TouchPhase::Began:
            m_drag.begin(touch.location);
            return false;
        case TouchPhase::Moved:
            if (const auto delta = m_drag.move(touch.location)) {
                stopGliding();
                // The pages follow the finger: moving it left brings the next page in.
                setOffset(m_offset - *delta);
                return true;
            }
            return false;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            const bool dragged = m_drag.isDragging();
            m_drag.end();
            if (dragged) settleAfterDrag();
            return false;
        }
    }
    return false;
}

}  // namespace engine::ui
