/*
 * Checks which picture a button draws for its state by going the whole way: solid frames go into
 * the sprite frame cache, a button is built from them, touches pass through the dispatcher, and
 * the result is read back as pixels of a headless frame. One parameterised body runs the table of
 * looks. Two plain tests cover touches on a button that is not bright and the content size after
 * an image change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/ui/Button.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;

constexpr Vec2 kCentre{200, 200};

// The rows below use designated initialisers, which must follow the order of declaration, so
// moving a field here breaks the rows that name it. A field left out of a row keeps the default
// given here.
struct LookCase {
    std::string name;
    bool pressedImage = true;
    bool disabledImage = true;
    bool zoomOnPress = false;
    bool bright = true;
    bool held = false;
    bool heldOutside = false;  // the held touch moved off the button
    Button::Look look = Button::Look::Normal;
    Color4B centre;                // the pixel at the button's centre
    Color4B justOutside = kBlack;  // one point right of the button's 40 x 40 rectangle
    friend void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonLook : public UiTest, public ::testing::WithParamInterface<LookCase> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addSolidFrame("look/normal", 40, 40, kRed);
        addSolidFrame("look/pressed", 40, 40, kGreen);
        addSolidFrame("look/disabled", 40, 40, kBlue);
    }
};

// Red normal, green pressed and blue disabled frames.
TEST_P(ButtonLook, ShowsTheImageOfItsStateOrAFallback) {
    const LookCase& c = GetParam();
    auto button = Button::create("look/normal", c.pressedImage ? "look/pressed" : "",
                                 c.disabledImage ? "look/disabled" : "", ImageSource::Frame);
    button->setZoomOnPress(c.zoomOnPress);
    button->setBright(c.bright);
    button->setPosition(kCentre);
    scene->addChild(button);
    ASSERT_EQ(button->getContentSize(), Size(40, 40));
    // The touch is begun but not ended, so the button is still held when the frame is drawn. It
    // comes after addChild because the dispatcher delivers touches to the running scene.
    if (c.held) touches().touchBegan(kCentre);
    // Moves to x = 300, well off the button, which spans 180 to 220; the touch itself stays down.
    if (c.heldOutside) touches().touchMoved(kCentre + Vec2{100, 0});

    drawFrame();
    EXPECT_EQ(button->getLook(), c.look);
    EXPECT_TRUE(near(pixelAt(kCentre.x, kCentre.y), c.centre));
    // Samples x = 221. The unscaled button stops at 220, so the black default proves it did not
    // grow; in the zoom case its half width of 20 must pass 21, a growth of over 5 percent.
    EXPECT_TRUE(near(pixelAt(kCentre.x + 21, kCentre.y), c.justOutside));
}

// Red's luminance (76), shaded to two thirds so that a light title stays readable on it.
constexpr Color4B kGreyOfRed{50, 50, 50, 255};
// The look of a held button that has neither a pressed picture nor zoom: the normal picture,
// darkened.
constexpr Color4B kDarkerRed{200, 0, 0, 255};

// The last argument turns each case name into a test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonLook,
    ::testing::Values(
        LookCase{.name = "Normal", .centre = kRed},
        LookCase{.name = "Held", .held = true, .look = Button::Look::Pressed, .centre = kGreen},
        LookCase{.name = "HeldThenMovedOff", .held = true, .heldOutside = true, .centre = kRed},
        LookCase{.name = "NotBright", .bright = false, .look = Button::Look::Disabled, .centre = kBlue},
        LookCase{.name = "NotBrightWithoutADisabledImage",
                 .disabledImage = false,
                 .bright = false,
                 .look = Button::Look::Disabled,
                 .centre = kGreyOfRed},
        LookCase{.name = "HeldWhileNotBright",
                 .bright = false,
                 .held = true,
                 .look = Button::Look::Disabled,
                 .centre = kBlue},
        LookCase{.name = "HeldWithZoom",
                 .pressedImage = false,
                 .zoomOnPress = true,
                 .held = true,
                 .look = Button::Look::Pressed,
                 .centre = kRed,
                 .justOutside = kRed},
        LookCase{.name = "HeldWithoutPressedImageOrZoom",
                 .pressedImage = false,
                 .held = true,
                 .look = Button::Look::Pressed,
                 .centre = kDarkerRed}),
    [](const auto& info) { return info.param.name; });

// Brightness changes only the look: both phases of the tap still reach the callback.
TEST_F(UiTest, ANotBrightButtonStillTakesTouches) {
    auto button = Button::create();
    button->setContentSize({40, 40});
    button->setPosition(kCentre);
    button->setBright(false);
    record(*button, "button");
    scene->addChild(button);
    tap(kCentre);
    EXPECT_EQ(takeHeard(), (std::vector<std::string>{"button began", "button ended"}));
}

// A size set by hand wins over the picture's. `follows` goes from 20 x 10 to 60 x 30 with its new
// picture, while `given` stays at 100 x 50 though it shows that picture too.
TEST_F(UiTest, AButtonKeepsTheSizeItWasGivenWhenItsImageChanges) {
    addSolidFrame("size/small", 20, 10, rendertest::kWhite);
    addSolidFrame("size/large", 60, 30, rendertest::kWhite);
    auto follows = Button::create("size/small", "", "", ImageSource::Frame);
    auto given = Button::create("size/small", "", "", ImageSource::Frame);
    given->setContentSize({100, 50});
    follows->loadTextureNormal("size/large", ImageSource::Frame);
    given->loadTextureNormal("size/large", ImageSource::Frame);
    EXPECT_EQ(follows->getContentSize(), Size(60, 30));
    EXPECT_EQ(given->getContentSize(), Size(100, 50));
    EXPECT_EQ(given->getShownImage(), "size/large");
}

}  // namespace
}  // namespace uitest
