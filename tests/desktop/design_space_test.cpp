#include "desktop/DesignSpace.h"

#include <gtest/gtest.h>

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

}  // namespace
