/*
 * Plays touches on small scenes of widgets and checks who hears them and in what order. In most
 * tests record logs a widget's callbacks under a short name, touches() or tap sends the touch, and
 * takeHeard returns the log for comparison. The tables cover where a touch goes, what hides or
 * clips a widget, and what a panel in front lets through. The last tests remove widgets or turn
 * touch off during a touch, after which nothing more may be reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using Heard = std::vector<std::string>;

// The widget covers rect in its parent's space. It belongs to no scene yet, so the caller has to
// add it before sending touches.
std::shared_ptr<Widget> touchableWidget(Rect rect) {
    auto widget = Widget::create();
    widget->setPosition(rect.origin);
    widget->setContentSize(rect.size);
    widget->setTouchEnabled(true);
    return widget;
}

// ---- The phases a callback hears ----------------------------------------------------------------

enum class Step { Begin, Move, End, Cancel };

// touch is the script of one finger, and an empty expected list means that the widget must hear
// nothing at all.
struct PhaseCase {
    std::string name;
    std::vector<std::pair<Step, Vec2>> touch;
    Heard expected;
    friend void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }
};

class WidgetPhases : public UiTest, public ::testing::WithParamInterface<PhaseCase> {};

// The widget covers (0, 0) to (100, 100).
TEST_P(WidgetPhases, ReportsEachPhaseAndCancelsATouchThatEndsOutside) {
    auto widget = touchableWidget({0, 0, 100, 100});
    scene->addChild(widget);
    record(*widget, "w");
    // The point given with End matters: the widget reports "ended" at (90, 50) but "cancelled" at
    // (150, 50), outside its rectangle.
    for (const auto& [step, at] : GetParam().touch) {
        switch (step) {
            case Step::Begin:
                touches().touchBegan(at);
                break;
            case Step::Move:
                touches().touchMoved(at);
                break;
            case Step::End:
                touches().touchEnded(at);
                break;
            case Step::Cancel:
                touches().touchCancelled(at);
                break;
        }
    }
    EXPECT_EQ(takeHeard(), GetParam().expected);
}

// A widget that took the touch at its beginning keeps hearing moves outside its rectangle, and
// only the last point decides how the touch ends. A touch that began outside is never taken up,
// even if it ends at (50, 50).
INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetPhases,
    ::testing::Values(
        PhaseCase{"TapInside",
                  {{Step::Begin, {50, 50}}, {Step::Move, {55, 50}}, {Step::End, {60, 50}}},
                  {"w began", "w moved", "w ended"}},
        PhaseCase{"EndsOutside",
                  {{Step::Begin, {50, 50}}, {Step::Move, {150, 50}}, {Step::End, {150, 50}}},
                  {"w began", "w moved", "w cancelled"}},
        PhaseCase{
            "LeavesAndComesBack",
            {{Step::Begin, {50, 50}}, {Step::Move, {150, 50}}, {Step::Move, {90, 50}}, {Step::End, {90, 50}}},
            {"w began", "w moved", "w moved", "w ended"}},
        PhaseCase{"CancelledByThePlatform",
                  {{Step::Begin, {50, 50}}, {Step::Cancel, {50, 50}}},
                  {"w began", "w cancelled"}},
        PhaseCase{"BeginsOutside", {{Step::Begin, {150, 50}}, {Step::End, {50, 50}}}, {}}),
    [](const auto& info) { return info.param.name; });

// The highlight depends on where the finger is now: it goes off when the finger leaves, comes back
// when it returns, and goes off for good when the touch ends.
TEST_F(UiTest, HighlightFollowsTheTouchWhileItIsHeld) {
    auto widget = touchableWidget({0, 0, 100, 100});
    scene->addChild(widget);
    touches().touchBegan({50, 50});
    EXPECT_TRUE(widget->isHighlighted());
    touches().touchMoved({150, 50});
    EXPECT_FALSE(widget->isHighlighted());
    touches().touchMoved({50, 50});
    EXPECT_TRUE(widget->isHighlighted());
    touches().touchEnded({50, 50});
    EXPECT_FALSE(widget->isHighlighted());
}

// ---- Hit testing --------------------------------------------------------------------------------

struct HitCase {
    std::string name;
    // The defaults describe a plain hit at (50, 50), so a case names only what differs. The
    // designated initializers below must follow the order of these members.
    bool widgetVisible = true;
    bool touchEnabled = true;
    bool parentVisible = true;
    bool grandparentClips = false;
    Vec2 point{50, 50};
    bool hit = true;
    friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
};

class WidgetHitTest : public UiTest, public ::testing::WithParamInterface<HitCase> {};

// Grandparent (0, 0, 40, 200), optionally clipping; parent at its origin, no size; the widget
// (0, 0, 100, 100) inside the parent, so its right part lies outside the grandparent.
TEST_P(WidgetHitTest, HonoursVisibilityTouchAndClippingAncestors) {
    const HitCase& c = GetParam();
    auto grandparent = Node::create();
    grandparent->setContentSize({40, 200});
    grandparent->setClippingEnabled(c.grandparentClips);
    auto parent = Node::create();
    parent->setVisible(c.parentVisible);
    auto widget = touchableWidget({0, 0, 100, 100});
    widget->setVisible(c.widgetVisible);
    widget->setTouchEnabled(c.touchEnabled);
    record(*widget, "w");
    parent->addChild(widget);
    grandparent->addChild(parent);
    scene->addChild(grandparent);

    // The widget is asked directly first, then the touch goes through the dispatcher, whose result
    // says whether anyone took it. Both answers must agree.
    EXPECT_EQ(widget->acceptsTouchAt(c.point), c.hit);
    EXPECT_EQ(touches().touchBegan(c.point), c.hit);
    EXPECT_EQ(takeHeard(), c.hit ? Heard{"w began"} : Heard{});
}

// The clip is 40 wide, so (50, 50) lies in the widget but is cut away, while (30, 50) lies in
// both. Without clipping the same (50, 50) hits, and the parent without a size cuts nothing off.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetHitTest,
    ::testing::Values(HitCase{.name = "Inside"},
                      HitCase{.name = "OutsideItsRectangle", .point = {150, 50}, .hit = false},
                      HitCase{.name = "Hidden", .widgetVisible = false, .hit = false},
                      HitCase{.name = "TouchOff", .touchEnabled = false, .hit = false},
                      HitCase{.name = "AncestorHidden", .parentVisible = false, .hit = false},
                      HitCase{
                          .name = "ClippedAway", .grandparentClips = true, .point = {50, 50}, .hit = false},
                      HitCase{.name = "InsideTheClip", .grandparentClips = true, .point = {30, 50}},
                      HitCase{.name = "OutsideANodeThatDoesNotClip", .point = {50, 50}}),
    [](const auto& info) { return info.param.name; });

// ---- Claiming and swallowing --------------------------------------------------------------------

struct ModalCase {
    std::string name;
    bool panelTouchable;
    bool panelSwallows;
    Heard expected;
    friend void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }
};

class ModalPanel : public UiTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalPanel, AFullScreenPanelThatTakesTouchesHidesEverythingBehindIt) {
    const ModalCase& c = GetParam();
    // Touch is not switched on here, so the cases that expect the button to hear something rely on
    // buttons taking touches by default.
    auto button = Button::create();
    button->setContentSize({100, 100});
    button->setPosition({50, 50});
    record(*button, "button");
    scene->addChild(button);
    auto panel = Panel::create();
    panel->setContentSize({1280, 720});
    panel->setTouchEnabled(c.panelTouchable);
    panel->setSwallowTouches(c.panelSwallows);
    record(*panel, "panel");
    // The order of 10 puts the panel in front of the button, so it is offered the touch first.
    scene->addChild(panel, 10);

    tap({50, 50});
    EXPECT_EQ(takeHeard(), c.expected);
}

// Swallowing counts only for a panel that takes touches: with touch off, the button hears the tap
// although the swallow flag is set. When the panel lets touches through, both hear each phase, the
// front one first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModalPanel,
    ::testing::Values(ModalCase{"Modal", true, true, {"panel began", "panel ended"}},
                      ModalCase{"NotTouchable", false, true, {"button began", "button ended"}},
                      ModalCase{"LetsTouchesThrough",
                                true,
                                false,
                                {"panel began", "button began", "panel ended", "button ended"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(UiTest, TheFrontmostOfOverlappingWidgetsTakesTheTouch) {
    auto back = touchableWidget({0, 0, 100, 100});
    auto front = touchableWidget({50, 50, 100, 100});
    record(*back, "back");
    record(*front, "front");
    scene->addChild(back);
    // With equal z-orders, the node added later lies in front. The point (75, 75) is in both
    // rectangles, while (25, 25) is only in the back one.
    scene->addChild(front);
    tap({75, 75});
    tap({25, 25});
    EXPECT_EQ(takeHeard(), (Heard{"front began", "front ended", "back began", "back ended"}));
}

// ---- Handlers that remove what they run on ------------------------------------------------------

enum class Removes { Itself, Parent, Grandparent };

// The pair says which node the handler removes and in which phase it does so.
class RemovalInHandler : public UiTest,
                         public ::testing::WithParamInterface<std::pair<Removes, TouchPhase>> {};

// The widget sits in a list view inside a panel, so the touch also passes the list as a watcher.
TEST_P(RemovalInHandler, TheTouchEndsCleanlyAndTheWidgetsAreReleased) {
    const auto [removes, phase] = GetParam();
    auto panel = Panel::create();
    panel->setContentSize({400, 400});
    auto list = ListView::create();
    list->setContentSize({400, 400});
    auto button = Button::create();
    button->setContentSize({100, 100});
    list->pushBackCustomItem(button);
    panel->addChild(list);
    scene->addChild(panel);
    // Weak pointers show whether the widgets are released without keeping them alive.
    const std::weak_ptr<Widget> weakButton = button;
    const std::weak_ptr<Widget> weakPanel = panel;
    int calls = 0;
    button->setTouchCallback([&, removes = removes, phase = phase](Widget* sender, TouchPhase heardPhase) {
        // Counted before the phase is compared, so calls holds every report and not only the one
        // that removes.
        ++calls;
        if (heardPhase != phase) return;
        Node* target = sender;
        // The enumerator's value is the number of steps up: 0 stays at the button, 1 reaches the
        // list and 2 the panel.
        for (int up = static_cast<int>(removes); up > 0; --up) {
            target = target->getParent();
        }
        target->removeFromParent();
    });
    const Vec2 centre = button->convertToWorldSpace({50, 50});
    // From here on only the tree owns the widgets; a pointer kept in this test would stop the weak
    // ones from expiring. The centre is worked out first because that needs the button.
    button.reset();
    list.reset();
    panel.reset();

    touches().touchBegan(centre);
    touches().touchMoved(centre + Vec2{1, 0});
    touches().touchEnded(centre);
    // Nothing more after the removal: the widget left the running scene.
    EXPECT_EQ(calls, phase == TouchPhase::Began ? 1 : phase == TouchPhase::Moved ? 2 : 3);
    // The release is checked after a step of zero time, so the widgets need not be gone the moment
    // the handler returns.
    Director::instance().step(0);
    EXPECT_TRUE(weakButton.expired());
    // In the other cases the panel is still in the scene and rightly alive.
    if (removes == Removes::Grandparent) {
        EXPECT_TRUE(weakPanel.expired());
    }
    EXPECT_FALSE(touches().isTouching());
}

// Removal at Began or Moved happens with part of the touch still to come, and the events sent
// afterwards must reach no removed widget.
INSTANTIATE_TEST_SUITE_P(Cases, RemovalInHandler,
                         ::testing::Values(std::pair{Removes::Itself, TouchPhase::Ended},
                                           std::pair{Removes::Parent, TouchPhase::Ended},
                                           std::pair{Removes::Grandparent, TouchPhase::Ended},
                                           std::pair{Removes::Itself, TouchPhase::Began},
                                           std::pair{Removes::Grandparent, TouchPhase::Moved}));

TEST_F(UiTest, TurningTouchOffDuringATouchEndsItWithoutAnotherReport) {
    auto widget = touchableWidget({0, 0, 100, 100});
    scene->addChild(widget);
    record(*widget, "w");
    touches().touchBegan({50, 50});
    widget->setTouchEnabled(false);
    // The finger lifts inside the widget, which would normally report "ended". With touch off,
    // neither that nor "cancelled" is heard, and the highlight must still go off.
    touches().touchEnded({50, 50});
    EXPECT_EQ(takeHeard(), Heard{"w began"});
    EXPECT_FALSE(widget->isHighlighted());
}

}  // namespace
}  // namespace uitest
