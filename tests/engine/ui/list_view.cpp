#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Diagnostics.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using Strings = std::vector<std::string>;

// A list of 300 x 200 at (100, 100); its rows are 300 x 50 panels named by their text.
class ListViewTest : public UiTest {
protected:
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

    void fill(int rows) {
        for (int i = 0; i < rows; ++i) {
            VANTOR_NO_BOGUS_RESTRICT_BEGIN
            list->pushBackCustomItem(row("r" + std::to_string(i)));
            VANTOR_NO_BOGUS_RESTRICT_END
        }
    }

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
    list->insertCustomItem(row("y"), 99);
    list->insertCustomItem(row("first"), 0);
    EXPECT_EQ(names(), (Strings{"first", "a", "x", "b", "c", "y"}));
    const auto items = list->getItems();
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_FLOAT_EQ(top(*items[i]), 200 - 60 * static_cast<float>(i)) << items[i]->getName();
    }
    EXPECT_FLOAT_EQ(list->getInnerHeight(), 6 * 50 + 5 * 10);
}

TEST_F(ListViewTest, RemovingEveryItemReleasesThemAndScrollsBackToTheTop) {
    fill(8);
    list->jumpToBottom();
    const std::weak_ptr<Widget> first = list->getItem(0);
    list->removeAllItems();
    Director::instance().step(0);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_TRUE(list->getChildren().empty());
    EXPECT_EQ(list->getScrollOffset(), 0);
    list->pushBackCustomItem(row("again"));
    EXPECT_FLOAT_EQ(top(*list->getItem(0)), 200);
}

TEST_F(ListViewTest, AnItemTakenOutSomeOtherWayLeavesTheList) {
    fill(3);
    const std::weak_ptr<Widget> middle = list->getItem(1);
    middle.lock()->removeFromParent();
    list->refreshView();
    Director::instance().step(0);
    EXPECT_TRUE(middle.expired());
    EXPECT_EQ(names(), (Strings{"r0", "r2"}));
    EXPECT_FLOAT_EQ(top(*list->getItem(1)), 150);
}

TEST_F(ListViewTest, ScrollsToTheBottomInTheTimeAsked) {
    fill(10);  // 500 high in a 200 high list
    list->scrollToBottom(0.5, true);
    testsupport::advance(0.25);
    EXPECT_GT(list->getScrollOffset(), 0);
    EXPECT_LT(list->getScrollOffset(), 300);
    testsupport::advance(0.3);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 300);
    EXPECT_FLOAT_EQ(list->getItem(9)->getBoundingBox().minY(), 0);
    list->jumpToTop();
    EXPECT_FLOAT_EQ(top(*list->getItem(0)), 200);
}

TEST_F(ListViewTest, ScrollingAShortListDoesNothing) {
    fill(2);
    list->scrollToBottom(0, false);
    EXPECT_EQ(list->getScrollOffset(), 0);
}

struct DragCase {
    std::string name;
    std::vector<float> drags;  // upwards, one touch each, from the list's middle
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
    const Vec2 onButton = button->convertToWorldSpace({150, 25});
    drag(onButton, onButton + Vec2{0, 22}, 2);
    EXPECT_EQ(takeHeard(), (Strings{"button began", "button cancelled"}));
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 22);
    EXPECT_FALSE(button->isHighlighted());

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
    ASSERT_GT(buttonNow.y, 300);  // above the list's top edge
    EXPECT_FALSE(button->acceptsTouchAt(buttonNow));
    tap(buttonNow);
    EXPECT_TRUE(takeHeard().empty());
}

}  // namespace
}  // namespace uitest
