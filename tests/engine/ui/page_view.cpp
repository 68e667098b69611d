/*
 * Turns the pages of a PageView by drags, flicks and code, and checks the current index, the
 * indexes told to the callback and the position of the pages. A turn has two parts: the index and
 * the callback change at once, and the offset glides to 400 times the index afterwards. The tests
 * therefore check the index straight after the gesture and the offset only once time has been
 * advanced. As in a list, a bounce at an end is kept in the overshoot, apart from the offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/FlingMotion.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Panel.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

// Three pages in a 400 x 300 view at (100, 100).
class PageViewTest : public UiTest {
protected:
    // The callback is set after the pages are added, so that nothing adding them might report gets
    // into changes. The pages are given no size here, since they are expected to take the view's.
    void SetUp() override {
        UiTest::SetUp();
        pages = PageView::create();
        pages->setContentSize({400, 300});
        pages->setPosition({100, 100});
        for (int i = 0; i < 3; ++i) {
            auto page = Panel::create();
            page->setName("page" + std::to_string(i));
            pages->addPage(page);
        }
        pages->setPageChangedCallback(
            [this](PageView*, size_t index) { changes.push_back(static_cast<int>(index)); });
        scene->addChild(pages);
    }

    // Where page `index` shows, in the view's space.
    float pageLeft(size_t index) const { return pages->getPage(index)->getBoundingBox().minX(); }

    std::shared_ptr<PageView> pages;
    // The indexes told to the callback, in order. Tests that start on another page clear it after
    // going there.
    std::vector<int> changes;
};

TEST_F(PageViewTest, PagesTakeTheViewsSizeSideBySide) {
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pages->getPage(i)->getContentSize(), Size(400, 300));
        EXPECT_FLOAT_EQ(pageLeft(i), 400 * static_cast<float>(i));
    }
}

struct SwipeCase {
    std::string name;
    size_t from;
    float dx;  // of the drag
    size_t to;
    // Empty when the page shown stays the same: snapping back is not a change and must not be
    // reported.
    std::vector<int> changes;
    friend void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }
};

class PageViewSwipe : public PageViewTest, public ::testing::WithParamInterface<SwipeCase> {};

// A drag to the left, with dx below 0, goes to the next page. The shortest turning drag here is 70
// and the longest that snaps back is 50, on either side of the threshold of 60. A drag of 390,
// nearly the whole width, still turns one page only.
TEST_P(PageViewSwipe, TurnsWhenTheDragGoesFarEnough) {
    const SwipeCase& c = GetParam();
    pages->setCurrentPageIndex(c.from);
    changes.clear();  // what setting the first page told
    drag({300, 250}, {300 + c.dx, 250});
    EXPECT_EQ(pages->getCurrentPageIndex(), c.to);
    EXPECT_EQ(changes, c.changes);
    // A little more than a whole turn, so that the glide is over before the exact comparison.
    testsupport::advance(PageView::kTurnSeconds + 0.05);
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), 400 * static_cast<float>(c.to));
    EXPECT_FLOAT_EQ(pageLeft(c.to), 0);
}

// 15 % of 400 is 60.
INSTANTIATE_TEST_SUITE_P(Cases, PageViewSwipe,
                         ::testing::Values(SwipeCase{"LeftToTheNext", 0, -200, 1, {1}},
                                           SwipeCase{"RightToThePrevious", 2, 70, 1, {1}},
                                           SwipeCase{"TooShortSnapsBack", 1, -50, 1, {}},
                                           SwipeCase{"NoPageBeforeTheFirst", 0, 200, 0, {}},
                                           SwipeCase{"NoPageAfterTheLast", 2, -200, 2, {}},
                                           SwipeCase{"OnePagePerSwipe", 0, -390, 1, {1}}),
                         [](const auto& info) { return info.param.name; });

// The finger goes 230 up and only 10 sideways. The pages leave such a drag alone, which is what
// lets a list inside a page scroll.
TEST_F(PageViewTest, AVerticalDragDoesNotTurn) {
    drag({300, 150}, {310, 380});
    EXPECT_EQ(pages->getCurrentPageIndex(), 0u);
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), 0);
}

TEST_F(PageViewTest, ASwipeThatBeginsOnAButtonTurnsThePageAndCancelsTheButton) {
    auto button = Button::create();
    button->setContentSize({100, 100});
    // In the page's space, which comes to (300, 250) in the world, the point where the drag
    // begins.
    button->setPosition({200, 150});
    record(*button, "button");
    pages->getPage(0)->addChild(button);
    drag({300, 250}, {100, 250});
    EXPECT_EQ(takeHeard(), (Strings{"button began", "button cancelled"}));
    EXPECT_EQ(pages->getCurrentPageIndex(), 1u);
}

TEST_F(PageViewTest, AListInAPageScrollsVerticallyWhileSideDragsTurnThePage) {
    auto list = ListView::create();
    list->setContentSize({400, 300});
    for (int i = 0; i < 10; ++i) {
        auto row = Panel::create();
        row->setContentSize({400, 50});
        list->pushBackCustomItem(row);
    }
    pages->getPage(0)->addChild(list);
    // The list fills the page, so both drags begin on it and only their direction decides who
    // takes them. Going up 60 is within the list's range of 10 * 50 - 300 = 200.
    drag({300, 200}, {300, 260});
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 60);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0u);
    // 180 to the left is well over the threshold of 60, so the page turns, and the list keeps its
    // offset of 60.
    drag({300, 200}, {120, 200});
    EXPECT_EQ(pages->getCurrentPageIndex(), 1u);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 60);
}

TEST_F(PageViewTest, CodeTurnsTellTheCallbackOfEachChangeAndClampTheIndex) {
    pages->scrollToPage(2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2u);
    EXPECT_EQ(changes, (std::vector<int>{2}));
    // Halfway there, the pages are passing over page 1. The callback must not hear of it, which
    // the list of changes at the end confirms.
    testsupport::advance(PageView::kTurnSeconds / 2);
    EXPECT_GT(pages->getScrollOffset(), 0);
    EXPECT_LT(pages->getScrollOffset(), 800);
    testsupport::advance(PageView::kTurnSeconds);
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), 800);
    pages->setCurrentPageIndex(7);  // the last page, already shown: no change
    EXPECT_EQ(pages->getCurrentPageIndex(), 2u);
    pages->setCurrentPageIndex(0);
    // No time is advanced before this check: setCurrentPageIndex() jumps, where scrollToPage()
    // glides.
    EXPECT_FLOAT_EQ(pageLeft(0), 0);
    pages->scrollToPage(0);  // no change either
    pages->setCurrentPageIndex(2);
    pages->removePageAtIndex(2);  // the current page goes: the new last one shows
    // 2 from the first scroll, 0 and 2 from the two jumps that changed the page, and 1 from
    // removing the page shown. The two calls that asked for the page already current add nothing.
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 2, 1}));
}

// The callback runs while the first scrollToPage() is still under way. When that outer call goes
// on, it must not put its own target of 1 back over the 2 set from inside.
TEST_F(PageViewTest, ACallbackThatTurnsAgainHasTheLastWord) {
    pages->setPageChangedCallback([this](PageView* sender, size_t index) {
        // Recorded before turning again, because the nested call runs this callback too, and the
        // order would otherwise be 2, 1. The test for index 1 ends the recursion.
        changes.push_back(static_cast<int>(index));
        if (index == 1) sender->scrollToPage(2);
    });
    pages->scrollToPage(1);
    testsupport::advance(PageView::kTurnSeconds + 0.05);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    EXPECT_EQ(pages->getCurrentPageIndex(), 2u);
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), 800);
}

TEST_F(PageViewTest, RemovingTheCurrentLastPageShowsTheNewLast) {
    pages->setCurrentPageIndex(2);
    pages->removePageAtIndex(2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1u);
    // The new last page is in place at once, without a glide.
    EXPECT_FLOAT_EQ(pageLeft(1), 0);
    pages->removeAllPages();
    // An empty view reports index 0 as well, so the index alone does not tell that there is a page
    // to get.
    EXPECT_EQ(pages->getCurrentPageIndex(), 0u);
    EXPECT_TRUE(pages->getPages().empty());
}

struct FlickCase {
    std::string name;
    size_t from;
    float perFrame;  // of the finger, sideways
    int frames;
    size_t to;
    std::vector<int> changes;
    float overshootSign;  // of the bounce; 0: none
    friend void PrintTo(const FlickCase& c, std::ostream* os) { *os << c.name; }
};

class PageViewFlick : public PageViewTest, public ::testing::WithParamInterface<FlickCase> {};

// A quick flick turns the page by its speed, even when it is shorter than the distance a slow drag
// would need. TooSlowSnapsBack covers the same 40 points as the others, in 20 frames and not 4, so
// speed alone decides.
TEST_P(PageViewFlick, AFlickTurnsWhateverItsLengthAndBouncesAtTheEnds) {
    const FlickCase& c = GetParam();
    pages->setCurrentPageIndex(c.from);
    changes.clear();
    swipe({300, 250}, {c.perFrame, 0}, c.frames);
    EXPECT_EQ(pages->getCurrentPageIndex(), c.to);
    EXPECT_EQ(changes, c.changes);
    float furthest = 0;
    // 60 frames are one second, enough for the turn and the bounce to come to rest. The position
    // is checked in each frame, not just at the end.
    for (int frame = 0; frame < 60; ++frame) {
        testsupport::advance(1.0 / 60);
        if (std::fabs(pages->getOvershoot()) > std::fabs(furthest)) furthest = pages->getOvershoot();
        // Offset and overshoot are both taken off because the pages move left as they grow, where
        // the rows of a list move up.
        EXPECT_FLOAT_EQ(pageLeft(c.to),
                        400 * static_cast<float>(c.to) - pages->getScrollOffset() - pages->getOvershoot());
    }
    if (c.overshootSign == 0) {
        EXPECT_FLOAT_EQ(furthest, 0);
    } else {
        // The sign is positive past the last page and negative before the first, so a bounce the
        // wrong way gives a negative product and fails.
        EXPECT_GT(furthest * c.overshootSign, 5);
        EXPECT_LE(std::fabs(furthest), FlingMotion::kMostBounce);
    }
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), 400 * static_cast<float>(c.to));
    EXPECT_FLOAT_EQ(pages->getOvershoot(), 0);
    EXPECT_FLOAT_EQ(pageLeft(c.to), 0);
}

// 40 points in 4 frames is 600 points a second, over kTurnSpeed though short of kTurnFraction.
INSTANTIATE_TEST_SUITE_P(Cases, PageViewFlick,
                         ::testing::Values(FlickCase{"LeftToTheNext", 0, -10, 4, 1, {1}, 0},
                                           FlickCase{"RightToThePrevious", 2, 10, 4, 1, {1}, 0},
                                           // 2 points a frame is 120 a second: a short drag.
                                           FlickCase{"TooSlowSnapsBack", 1, -2, 20, 1, {}, 0},
                                           FlickCase{"PastTheLastBounces", 2, -10, 4, 2, {}, 1},
                                           FlickCase{"BeforeTheFirstBounces", 0, 10, 4, 0, {}, -1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PageViewTest, ATouchWhileThePagesGlideStopsThemAndPressesNothing) {
    auto button = Button::create();
    button->setContentSize({400, 300});
    // Anchored at its corner, the button covers the whole of page 1, so a touch anywhere on that
    // page would press it.
    button->setAnchorPoint({0, 0});
    record(*button, "button");
    pages->getPage(1)->addChild(button);
    pages->scrollToPage(1);
    testsupport::advance(PageView::kTurnSeconds * 0.6);  // most of the way: page 1 is the nearest
    // Past 200, half the width, page 1 is the nearest, and that is where the release should
    // settle. Below 400 the glide is still going on, so there is something to stop.
    ASSERT_GT(pages->getScrollOffset(), 200);
    ASSERT_LT(pages->getScrollOffset(), 400);
    const float stoppedAt = pages->getScrollOffset();
    // This is x 350 in the view. The left edge of page 1 lies between 0 and 200 by now, so the
    // finger is on the button, and its silence means that the view kept the touch.
    touches().touchBegan({450, 250});
    testsupport::advance(0.2);
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), stoppedAt);  // held: the pages stay under the finger
    // Letting go without a drag resumes the way to the nearest page, so the pages do not stay
    // caught between two.
    touches().touchEnded({450, 250});
    EXPECT_TRUE(takeHeard().empty());
    testsupport::advance(PageView::kTurnSeconds + 0.05);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1u);
    EXPECT_FLOAT_EQ(pages->getScrollOffset(), 400);
    // At rest, the button takes taps again.
    tap({450, 250});
    EXPECT_EQ(takeHeard(), (Strings{"button began", "button ended"}));
    // Stopping the glide and finishing it later count as the one change that scrollToPage()
    // reported.
    EXPECT_EQ(changes, (std::vector<int>{1}));
}

}  // namespace
}  // namespace uitest
