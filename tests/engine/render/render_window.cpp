#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ColorRect.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

// A hidden window of SDL's dummy video driver, which draws in software like a real one.
class WindowTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        m_videoStarted = true;
        window = SDL_CreateWindow("render test", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        windowRenderer.reset();
        // The window's renderer of ours goes after the engine's renderer that draws with it.
        if (m_software) SDL_DestroyRenderer(m_software);
        if (window) SDL_DestroyWindow(window);
        if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        RenderTest::TearDown();
    }

    // The pixel of the window at (x, y) from its top-left corner.
    Color4B windowPixel(int x, int y) const {
        Uint32 pixel = 0;
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(SDL_GetRenderer(window), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 24)};
    }

    // The window at 1280 x 720 with a software renderer of its own, as the desktop's.
    SDL_Renderer* softwareWindowOf1280x720() {
        SDL_SetWindowSize(window, 1280, 720);
        m_software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        return m_software;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<Renderer> windowRenderer;

private:
    bool m_videoStarted = false;
    SDL_Renderer* m_software = nullptr;
};

TEST_F(WindowTest, ShowsTheSameFrameAsHeadlessStretchedToTheWindow) {
    auto panel = ColorRect::create(kRed, {640, 360});
    auto sprite = Sprite::createWithTexture(
        makeTexture(20, 20, [](int x, int y) { return quadrantColor(x, y, 20, 20); }));
    sprite->setPosition({900, 500});
    sprite->setRotation(30);
    sprite->setScale(4);
    scene->addChild(panel);
    scene->addChild(sprite);

    windowRenderer = Renderer::createForWindow(window);
    ASSERT_NE(windowRenderer, nullptr);
    windowRenderer->drawFrame();
    renderer->drawFrame();
    ASSERT_EQ(windowRenderer->getFrameWidth(), 1280);
    ASSERT_EQ(windowRenderer->getFrameHeight(), 720);
    int differing = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x)
            differing += windowRenderer->readPixel(x, y) == renderer->readPixel(x, y) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);

    // The 640 x 360 window shows the frame at half size. Where the frame is of one colour
    // around a point, the window shows that colour at half its coordinates.
    int compared = 0;
    for (int y = 1; y < 359; y += 7) {
        for (int x = 1; x < 639; x += 7) {
            const Color4B frame = renderer->readPixel(2 * x, 2 * y);
            bool uniform = true;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx)
                    uniform = uniform && renderer->readPixel(2 * x + dx, 2 * y + dy) == frame;
            }
            if (!uniform) continue;
            ++compared;
            EXPECT_TRUE(near(windowPixel(x, y), frame, 4)) << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(compared, 4000);
    EXPECT_TRUE(near(windowPixel(10, 350), kRed));
}

TEST(RendererForWindow, RefusesNoWindow) {
    EXPECT_EQ(Renderer::createForWindow(nullptr), nullptr);
}

// A window of the frame's size, drawn in software as the desktop's is, shows each frame whole
// although only the changed rectangles of it are sent.
TEST_F(WindowTest, ShowsEveryFrameWholeWhenOnlyChangesAreSent) {
    SDL_Renderer* software = softwareWindowOf1280x720();
    ASSERT_NE(software, nullptr) << SDL_GetError();
    auto panel = ColorRect::create({40, 80, 120, 255}, {1280, 720});
    auto sprite = Sprite::createWithTexture(
        makeTexture(20, 20, [](int x, int y) { return quadrantColor(x, y, 20, 20); }));
    sprite->setPosition({300, 200});
    sprite->setScale(3);
    auto strip = ColorRect::create({250, 250, 0, 160}, {1280, 40});
    strip->setPosition({0, 600});
    scene->addChild(panel);
    scene->addChild(sprite);
    scene->addChild(strip);
    windowRenderer = Renderer::createForWindow(window);
    ASSERT_NE(windowRenderer, nullptr);

    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] {
            sprite->setPosition({310.5f, 190});
        },
        [&] { strip->setOpacity(90); },
        [&] { sprite->setRotation(20); },
        [&] {
            strip->setPosition({-20, 590});
        },
        [&] { sprite->setVisible(false); },
    };
    std::vector<Uint32> shown(1280 * 720);
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        changes[i]();
        windowRenderer->drawChanges();
        ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       shown.data(), 1280 * 4),
                  0)
            << SDL_GetError();
        int differing = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                const Uint32 pixel = shown[static_cast<size_t>(y) * 1280 + x];
                const Color4B window{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                     static_cast<uint8_t>(pixel), 255};
                Color4B frame = windowRenderer->readPixel(x, y);
                frame.a = 255;
                differing += window == frame ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
        if (i > 0) {
            EXPECT_LT(windowRenderer->getLastFrameStats().redrawnPixels, size_t(1280 * 720));
        }
    }
}

// A window that lost what it showed (uncovered, resized, restored) is shown the whole frame again
// at the next frame, though nothing in the scene changed; before such an event a still scene sends
// nothing to the window.
TEST_F(WindowTest, AWindowThatLostWhatItShowedIsShownTheFrameAgain) {
    SDL_Renderer* software = softwareWindowOf1280x720();
    ASSERT_NE(software, nullptr) << SDL_GetError();
    scene->addChild(ColorRect::create({40, 80, 120, 255}, {1280, 720}));
    windowRenderer = Renderer::createForWindow(window);
    ASSERT_NE(windowRenderer, nullptr);
    ASSERT_TRUE(windowRenderer->drawChanges());
    const Color4B shown = windowPixel(640, 360);
    EXPECT_EQ(shown, (Color4B{40, 80, 120, 255}));
    // Something else draws over the window, as an uncovering leaves it to be drawn again.
    auto scribble = [&] {
        SDL_SetRenderDrawColor(software, 255, 0, 0, 255);
        SDL_RenderClear(software);
        SDL_RenderPresent(software);
        ASSERT_EQ(windowPixel(640, 360), kRed);
    };
    scribble();
    EXPECT_FALSE(windowRenderer->drawChanges());
    EXPECT_EQ(windowPixel(640, 360), kRed) << "a still scene sends nothing";
    for (const SDL_WindowEventID lost :
         {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
        SCOPED_TRACE(static_cast<int>(lost));
        scribble();
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = static_cast<Uint8>(lost);
        SDL_PushEvent(&event);
        EXPECT_FALSE(windowRenderer->drawChanges()) << "nothing is drawn again";
        EXPECT_EQ(windowPixel(640, 360), shown);
        EXPECT_EQ(windowPixel(0, 0), shown);
        EXPECT_EQ(windowPixel(1279, 719), shown);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

}  // namespace
}  // namespace engine
