/*
 * Drives a ListView with simulated touches and virtual time, and checks its offset, its overshoot
 * and where its rows lie. The arithmetic rests on one geometry: y grows upwards, the view is 200
 * high, rows are 50, and the top edge of the first row is at 200 plus the offset. The offset runs
 * from 0 to the inner height less 200 and stays in that range, while a bounce past an end shows
 * only in the overshoot. The fling tests compare the motion with an exponential slowing-down
 * worked out here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Diagnostics.h"
#include "engine/ui/Button.h"
#include "engine/ui/FlingMotion.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

// A list of 300 x 200 at (100, 100); its rows are 300 x 50 panels named by their text.
class ListViewTest : public UiTest {
protected:
    // The list covers x 100 to 400 and y 100 to 300 in the world, so (250, 200) is its middle and
    // a touch at y 150 lands at 50 in its own space.
    void SetUp() override {
        UiTest::SetUp();
        list = ListView::create();
        list->setContentSize({300, 200});
        list->setPosition({100, 100});
        scene->addChild(list);
    }

    static std::shared_ptr<Panel> row(const std::string& name, float height = 50) {
        auto panel = Panel::create();
        panel->setName(name);
        panel->setContentSize({300, height});
        return panel;
    }

    // Names run from r0 on each call, after whatever the list already holds. The tests that put a
    // button in first call fill(9) to get ten rows in all.
    void fill(int rows) {
        for (int i = 0; i < rows; ++i) {
            VANTOR_NO_BOGUS_RESTRICT_BEGIN
            list->pushBackCustomItem(row("r" + std::to_string(i)));
            VANTOR_NO_BOGUS_RESTRICT_END
        }
    }

    // Lists the names in the list's own order, so one comparison covers both which items are there
    // and their sequence.
    Strings names() const {
        Strings out;
        for (const auto& item : list->getItems()) {
            out.push_back(item->getName());
        }
        return out;
    }

    // The top edge of an item in the list's space.
    static float top(const Widget& item) { return item.getBoundingBox().maxY(); }

    std::shared_ptr<ListView> list;
};

TEST_F(ListViewTest, InsertsAtTheIndexAndStacksFromTheTopWithTheMargin) {
    list->setItemsMargin(10);
    list->pushBackCustomItem(row("a"));
    list->pushBackCustomItem(row("b"));
    list->pushBackCustomItem(row("c"));
    list->insertCustomItem(row("x"), 1);
    // An index past the end appends. The list goes from a b c to a x b c, then y is added last and
    // "first" goes to the front.
    list->insertCustomItem(row("y"), 99);
    list->insertCustomItem(row("first"), 0);
    EXPECT_EQ(names(), (Strings{"first", "a", "x", "b", "c", "y"}));
    const auto items = list->getItems();
    for (size_t i = 0; i < items.size(); ++i) {
        // Each row takes 50 plus the margin of 10, so the tops are 200, 140, 80, 20, -40 and -100.
        // Rows below the view have negative tops.
        EXPECT_FLOAT_EQ(top(*items[i]), 200 - 60 * static_cast<float>(i)) << items[i]->getName();
    }
    // The margin lies only between items: 300 for six rows and 50 for five gaps, with none before
    // the first or after the last.
    EXPECT_FLOAT_EQ(list->getInnerHeight(), 6 * 50 + 5 * 10);
}

TEST_F(ListViewTest, RemovingEveryItemReleasesThemAndScrollsBackToTheTop) {
    fill(8);
    list->jumpToBottom();
    // A weak pointer, so that the test itself does not keep the item alive. It expires only when
    // the list and the scene tree have both let go, which is checked after one step of the
    // director.
    const std::weak_ptr<Widget> first = list->getItem(0);
    list->removeAllItems();
    Director::instance().step(0);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_TRUE(list->getChildren().empty());
    EXPECT_EQ(list->getScrollOffset(), 0);
    list->pushBackCustomItem(row("again"));
    // Had the offset of 200 from jumpToBottom() survived, this row would have its top at 400.
    EXPECT_FLOAT_EQ(top(*list->getItem(0)), 200);
}

TEST_F(ListViewTest, AnItemTakenOutSomeOtherWayLeavesTheList) {
    fill(3);
    const std::weak_ptr<Widget> middle = list->getItem(1);
    // The pointer from lock() lasts only for this statement. The item leaves through its parent
    // and not through the list's own methods, and refreshView() then brings the list's items and
    // positions in line.
    middle.lock()->removeFromParent();
    list->refreshView();
    Director::instance().step(0);
    EXPECT_TRUE(middle.expired());
    EXPECT_EQ(names(), (Strings{"r0", "r2"}));
    // r2 has moved up into the gap: 200 less the 50 of r0.
    EXPECT_FLOAT_EQ(top(*list->getItem(1)), 150);
}

TEST_F(ListViewTest, ScrollsToTheBottomInTheTimeAsked) {
    fill(10);  // 500 high in a 200 high list
    list->scrollToBottom(0.5, true);
    testsupport::advance(0.25);
    EXPECT_GT(list->getScrollOffset(), 0);
    EXPECT_LT(list->getScrollOffset(), 300);
    // Together with the first 0.25 s this makes 0.55 s, a little past the 0.5 s asked for, so
    // rounding to whole frames cannot leave the scroll unfinished.
    testsupport::advance(0.3);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 300);
    EXPECT_FLOAT_EQ(list->getItem(9)->getBoundingBox().minY(), 0);
    list->jumpToTop();
    EXPECT_FLOAT_EQ(top(*list->getItem(0)), 200);
}

TEST_F(ListViewTest, ScrollingAShortListDoesNothing) {
    // Two rows make 100 in a view of 200, so there is no range to scroll and the bottom is the
    // same place as the top.
    fill(2);
    list->scrollToBottom(0, false);
    EXPECT_EQ(list->getScrollOffset(), 0);
    // Nor does a fling move it, not even to bounce.
    swipe({250, 150}, {0, 20}, 6);
    EXPECT_FALSE(list->isScrolling());
    testsupport::advance(0.1);
    EXPECT_EQ(list->getOvershoot(), 0);
    EXPECT_EQ(list->getScrollOffset(), 0);
}

struct DragCase {
    std::string name;
    std::vector<float> drags;  // upwards, one touch each, from the list's middle
    // The offset expected after the last drag, not the sum of the drags: 250 and 250 end at 300.
    float offset;
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class ListViewDrag : public ListViewTest, public ::testing::WithParamInterface<DragCase> {};

// Ten rows of 50 in 200: the offset runs from 0 to 300.
TEST_P(ListViewDrag, FollowsTheFingerWithinItsRange) {
    fill(10);
    for (const float dy : GetParam().drags) {
        drag({250, 200}, {250, 200 + dy});
    }
    EXPECT_FLOAT_EQ(list->getScrollOffset(), GetParam().offset);
    EXPECT_FLOAT_EQ(top(*list->getItem(0)), 200 + GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListViewDrag,
                         ::testing::Values(DragCase{"Up", {80}, 80}, DragCase{"UpThenDown", {80, -30}, 50},
                                           DragCase{"PastTheEnd", {250, 250}, 300},
                                           DragCase{"PastTheTop", {-120}, 0},
                                           DragCase{"ShorterThanTheThreshold", {8}, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ListViewTest, ADragThatBeginsOnAButtonScrollsAndCancelsTheButton) {
    auto button = Button::create();
    button->setContentSize({300, 50});
    record(*button, "button");
    list->pushBackCustomItem(button);
    fill(9);
    // The centre of the button, at (250, 275) in the world.
    const Vec2 onButton = button->convertToWorldSpace({150, 25});
    drag(onButton, onButton + Vec2{0, 22}, 2);
    // The button hears the touch first, and loses it once the finger has gone far enough for the
    // list to take over. It must be told of the cancel, or it would stay highlighted.
    EXPECT_EQ(takeHeard(), (Strings{"button began", "button cancelled"}));
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 22);
    EXPECT_FALSE(button->isHighlighted());

    // Worked out again because the button has moved with the list, from y 275 to 297. That is just
    // below the list's top edge at 300. A drag of more than 25 would put this point outside the
    // list, and the tap would not reach the button.
    const Vec2 moved = button->convertToWorldSpace({150, 25});
    tap(moved);
    EXPECT_EQ(takeHeard(), (Strings{"button began", "button ended"}));
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 22);
}

TEST_F(ListViewTest, AnItemScrolledOutOfViewTakesNoTouch) {
    auto button = Button::create();
    button->setContentSize({300, 50});
    record(*button, "button");
    list->pushBackCustomItem(button);
    fill(9);
    list->jumpToBottom();
    const Vec2 buttonNow = button->convertToWorldSpace({150, 25});
    // The centre is now at 275 + 300 = 575. The check makes sure that the button is really out of
    // view, as the silence below would otherwise prove nothing.
    ASSERT_GT(buttonNow.y, 300);  // above the list's top edge
    EXPECT_FALSE(button->acceptsTouchAt(buttonNow));
    tap(buttonNow);
    EXPECT_TRUE(takeHeard().empty());
}

// ---- Flinging ----------------------------------------------------------------------------------

constexpr double kFrame = 1.0 / 60;
// The time constant of the slowing-down: the speed falls to 1/e, about 37 %, in this time.
constexpr double kTau = FlingMotion::kSlowDownSeconds;

// Where a fling released at `offset` with `speed` is after `t` seconds, before any end.
float flungTo(float offset, float speed, double t) {
    return offset + static_cast<float>(speed * kTau * (1 - std::exp(-t / kTau)));
}

TEST_F(ListViewTest, AFlingGoesOnAtTheReleaseSpeedSlowingDownUntilItStops) {
    fill(40);  // 2000 high: the end is far
    // Up at 20 points a frame, 1200 points a second, for 6 frames.
    swipe({250, 150}, {0, 20}, 6);
    ASSERT_FLOAT_EQ(list->getScrollOffset(), 120);
    ASSERT_TRUE(list->isScrolling());
    const auto first = list->getItem(0);
    double t = 0;
    for (const double at : {0.05, 0.2, 0.5, 1.0, 1.5}) {
        // advance() returns the number of frames it ran, so t holds the time that really passed.
        // Asking for at - t keeps the rounding to whole frames from adding up over the steps.
        t += testsupport::advance(at - t) * kFrame;
        const float expected = flungTo(120, 1200, at);
        // The distance covered in one frame at the speed of that moment. It is the tolerance
        // below, since the frames may not fall exactly on the time asked for.
        const float oneFrame = static_cast<float>(1200 * std::exp(-at / kTau) * kFrame);
        EXPECT_NEAR(list->getScrollOffset(), expected, oneFrame) << "at " << at << " s";
        EXPECT_FLOAT_EQ(top(*first), 200 + list->getScrollOffset()) << "at " << at << " s";
        EXPECT_FLOAT_EQ(list->getOvershoot(), 0);
    }
    // It stops once slower than FlingMotion::kStopSpeed: 10 / 1200 of the way from the end.
    testsupport::advance(1.0);
    EXPECT_FALSE(list->isScrolling());
    const float rest = list->getScrollOffset();
    // The distance still to go is always the speed times kTau, so stopping at a speed of 10 leaves
    // 10 * kTau out of 1200 * kTau. The tolerance is one frame at that last speed, about 0.17.
    EXPECT_NEAR(rest, 120 + 1200 * kTau * (1 - 10.0 / 1200), 10 * kFrame);
    testsupport::advance(1.0);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), rest);
}

struct ReleaseCase {
    std::string name;
    float perFrame;  // upwards
    int frames;
    int holdFrames;  // still, before the release
    bool flings;
    friend void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
};

class ListViewRelease : public ListViewTest, public ::testing::WithParamInterface<ReleaseCase> {};

// Tells a fling from a plain release. isScrolling() must be right at once, before any time passes,
// and the offset half a second later must bear it out.
TEST_P(ListViewRelease, FlingsOnlyWhenTheFingerStillMovedAtTheRelease) {
    const ReleaseCase& c = GetParam();
    fill(40);
    swipe({250, 150}, {0, c.perFrame}, c.frames, c.holdFrames);
    const float released = list->getScrollOffset();
    EXPECT_EQ(list->isScrolling(), c.flings);
    testsupport::advance(0.5);
    if (c.flings) {
        EXPECT_GT(std::fabs(list->getScrollOffset() - released), 20);
    } else {
        EXPECT_FLOAT_EQ(list->getScrollOffset(), released);
    }
}

// HeldStillFirst is Quick with 7 still frames added, so only the pause can make the difference:
// the speed has to come from the latest moments and not from the whole drag.
INSTANTIATE_TEST_SUITE_P(Cases, ListViewRelease,
                         ::testing::Values(ReleaseCase{"Quick", 20, 6, 0, true},
                                           // 0.6 points a frame is 36 points a second.
                                           ReleaseCase{"SlowerThanAFling", 0.6f, 30, 0, false},
                                           ReleaseCase{"HeldStillFirst", 20, 6, 7, false},
                                           // Every move within one frame: no time to tell a speed.
                                           ReleaseCase{"NoTimePassed", 0, 0, 0, false}),
                         [](const auto& info) { return info.param.name; });

// Both ends run on the same list, so each round begins by emptying it, which also takes the offset
// back to 0.
TEST_F(ListViewTest, AFlingStopsAtEitherEndWithAShortBounce) {
    struct Case {
        const char* name;
        float perFrame;
        bool fromBottom;
        float end;
        float overshootSign;
    } cases[] = {{"down to the last item", 20, false, 400, 1}, {"up to the first item", -20, true, 0, -1}};
    for (const Case& c : cases) {
        list->removeAllItems();
        fill(12);  // 600 high, 400 to scroll
        if (c.fromBottom) list->jumpToBottom();
        swipe({250, 200}, {0, c.perFrame}, 6);
        float furthest = 0;
        double bounceFrom = -1;  // when the bounce began, in virtual time
        // At most 120 frames, which is 2 seconds. A fling that never ended would leave the loop
        // and fail the isScrolling() check after it.
        for (int frame = 0; frame < 120 && list->isScrolling(); ++frame) {
            testsupport::advance(kFrame);
            EXPECT_GE(list->getScrollOffset(), 0) << c.name;
            EXPECT_LE(list->getScrollOffset(), 400) << c.name;
            if (list->getOvershoot() != 0 && bounceFrom < 0) bounceFrom = frame * kFrame;
            // Keeps the sign of the largest overshoot, as the direction of the bounce is checked
            // as well as its size.
            if (std::fabs(list->getOvershoot()) > std::fabs(furthest)) furthest = list->getOvershoot();
            // The items show the bounce: the first one's top is off its resting place by it.
            EXPECT_FLOAT_EQ(top(*list->getItem(0)), 200 + list->getScrollOffset() + list->getOvershoot())
                << c.name;
        }
        EXPECT_FALSE(list->isScrolling()) << c.name;
        // Multiplying by the expected sign makes a bounce the right way positive: -6 at the top
        // gives 6, which passes, while +6 there gives -6 and fails.
        EXPECT_GT(furthest * c.overshootSign, 5) << c.name;
        EXPECT_LE(std::fabs(furthest), FlingMotion::kMostBounce) << c.name;
        EXPECT_FLOAT_EQ(list->getScrollOffset(), c.end) << c.name;
        EXPECT_FLOAT_EQ(list->getOvershoot(), 0) << c.name;
        EXPECT_FLOAT_EQ(top(*list->getItem(0)), 200 + c.end) << c.name;
    }
}

// A touch on a moving list belongs to the list. It ends the fling, and the button under the finger
// hears neither a beginning nor a cancel.
TEST_F(ListViewTest, ATouchDuringAFlingStopsItAndPressesNothing) {
    for (int i = 0; i < 40; ++i) {
        auto button = Button::create();
        button->setContentSize({300, 50});
        record(*button, "b" + std::to_string(i));
        list->pushBackCustomItem(button);
    }
    swipe({250, 150}, {0, 20}, 6);
    // The touch lands at 50 in the list's space, the edge shared by b2 and b3, and it is b3 that
    // hears it. Moving the start of the swipe changes the name expected here.
    EXPECT_EQ(takeHeard(), (Strings{"b3 began", "b3 cancelled"}));  // the drag took the touch
    testsupport::advance(0.1);
    ASSERT_TRUE(list->isScrolling());
    const float stoppedAt = list->getScrollOffset();
    tap({250, 200});
    EXPECT_TRUE(takeHeard().empty());
    EXPECT_FALSE(list->isScrolling());
    testsupport::advance(0.5);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), stoppedAt);
    // The list is still now: a tap is a tap again.
    tap({250, 200});
    const Strings heard = takeHeard();
    // Where the list stopped decides which button is hit, so only the words after the name are
    // compared. The size check is fatal because both entries are indexed next.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].substr(heard[0].find(' ')), " began");
    EXPECT_EQ(heard[1].substr(heard[1].find(' ')), " ended");
    // A touch that stops the fling may go on to drag the list, and fling it again.
    swipe({250, 150}, {0, 20}, 6);
    takeHeard();
    testsupport::advance(0.1);
    const float before = list->getScrollOffset();
    swipe({250, 150}, {0, -20}, 6);
    EXPECT_TRUE(takeHeard().empty());
    // Six frames of -20 from exactly where the fling was caught: it adds nothing more once the
    // finger is down.
    EXPECT_FLOAT_EQ(list->getScrollOffset(), before - 120);
    EXPECT_TRUE(list->isScrolling());
    testsupport::advance(0.2);
    // More than 30 beyond the end of the drag, so the list was flung again, this time the other
    // way.
    EXPECT_LT(list->getScrollOffset(), before - 150);
}

}  // namespace
}  // namespace uitest
