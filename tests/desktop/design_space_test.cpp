#include "desktop/DesignSpace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ResolutionPolicy;
using engine::Size;
using engine::Vec2;

TEST(DesignSpace, WindowPointsMapOntoTheDesignAreaAsTheRendererStretchesIt) {
    struct Case {
        ResolutionPolicy policy;
        Size window;
        Vec2 point;
        Vec2 design;
    } cases[] = {
        // The window of the design size: only y turns over.
        {ResolutionPolicy::ExactFit, {1280, 720}, {0, 0}, {0, 720}},
        {ResolutionPolicy::ExactFit, {1280, 720}, {1280, 720}, {1280, 0}},
        {ResolutionPolicy::ExactFit, {1280, 720}, {100, 700}, {100, 20}},
        // Exact fit stretches each axis on its own.
        {ResolutionPolicy::ExactFit, {640, 360}, {320, 180}, {640, 360}},
        {ResolutionPolicy::ExactFit, {2560, 720}, {2560, 0}, {1280, 720}},
        {ResolutionPolicy::ExactFit, {1280, 1440}, {640, 1440}, {640, 0}},
        // Show all letter-boxes: bars left and right of a wide window, above and below a tall one.
        {ResolutionPolicy::ShowAll, {2560, 720}, {640, 0}, {0, 720}},
        {ResolutionPolicy::ShowAll, {2560, 720}, {1280, 360}, {640, 360}},
        {ResolutionPolicy::ShowAll, {1280, 1440}, {0, 360}, {0, 720}},
        {ResolutionPolicy::ShowAll, {1280, 1440}, {1280, 1080}, {1280, 0}},
    };
    for (const auto& c : cases) {
        engine::DisplayConfig display;
        display.designSize = {1280, 720};
        display.policy = c.policy;
        const Vec2 got = windowToDesign(c.point, c.window, display);
        EXPECT_FLOAT_EQ(got.x, c.design.x) << c.window.width << "x" << c.window.height << " at " << c.point.x;
        EXPECT_FLOAT_EQ(got.y, c.design.y) << c.window.width << "x" << c.window.height << " at " << c.point.y;
    }
}

TEST(DesignSpace, ADesignRectangleShowsInTheWindowWhereItsPointsMap) {
    using engine::Rect;
    struct Case {
        ResolutionPolicy policy;
        Size window;
        Rect design;
        Rect expected;  // window points, from the top-left corner
    } cases[] = {
        // An edit box of 400 x 60 with its bottom-left corner at (440, 330).
        {ResolutionPolicy::ExactFit, {1280, 720}, {440, 330, 400, 60}, {440, 330, 400, 60}},
        {ResolutionPolicy::ExactFit, {640, 360}, {440, 330, 400, 60}, {220, 165, 200, 30}},
        {ResolutionPolicy::ExactFit, {2560, 720}, {0, 0, 100, 100}, {0, 620, 200, 100}},
        {ResolutionPolicy::ShowAll, {2560, 720}, {0, 620, 100, 100}, {640, 0, 100, 100}},
        {ResolutionPolicy::ShowAll, {1280, 1440}, {1180, 0, 100, 100}, {1180, 980, 100, 100}},
        {ResolutionPolicy::ExactFit, {0, 0}, {440, 330, 400, 60}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        engine::DisplayConfig display;
        display.designSize = {1280, 720};
        display.policy = c.policy;
        const Rect got = designToWindow(c.design, c.window, display);
        const std::string name = std::to_string(c.window.width) + "x" + std::to_string(c.window.height);
        EXPECT_FLOAT_EQ(got.minX(), c.expected.minX()) << name;
        EXPECT_FLOAT_EQ(got.minY(), c.expected.minY()) << name;
        EXPECT_FLOAT_EQ(got.size.width, c.expected.size.width) << name;
        EXPECT_FLOAT_EQ(got.size.height, c.expected.size.height) << name;
        if (c.window.width <= 0) continue;
        // Its top-left corner in the window is the box's top-left corner in design space.
        const Vec2 back = windowToDesign({got.minX(), got.minY()}, c.window, display);
        EXPECT_FLOAT_EQ(back.x, c.design.minX()) << name;
        EXPECT_FLOAT_EQ(back.y, c.design.maxY()) << name;
    }
}

}  // namespace
