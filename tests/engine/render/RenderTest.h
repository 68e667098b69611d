// Tests of drawing: a running scene, a headless renderer of the design size, small pictures
// made on the spot, and pixels read back in design coordinates.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "support/SceneTest.h"

namespace engine {
inline void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
}
}  // namespace engine

namespace rendertest {

using engine::Color4B;

inline constexpr Color4B kBlack{0, 0, 0, 255};
inline constexpr Color4B kWhite{255, 255, 255, 255};
inline constexpr Color4B kRed{255, 0, 0, 255};
inline constexpr Color4B kGreen{0, 255, 0, 255};
inline constexpr Color4B kBlue{0, 0, 255, 255};
inline constexpr Color4B kYellow{255, 255, 0, 255};

// Colours within `tolerance` per channel (blending rounds).
inline ::testing::AssertionResult near(Color4B actual, Color4B expected, int tolerance = 2) {
    const int d[] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                     actual.a - expected.a};
    for (int v : d) {
        if (std::abs(v) > tolerance) {
            return ::testing::AssertionFailure()
                   << "rgba(" << int{actual.r} << ", " << int{actual.g} << ", " << int{actual.b} << ", "
                   << int{actual.a} << ") is not rgba(" << int{expected.r} << ", " << int{expected.g} << ", "
                   << int{expected.b} << ", " << int{expected.a} << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The pixels of a picture, from the top-left corner.
using PixelFunction = std::function<Color4B(int x, int y)>;

inline std::vector<uint8_t> rgbaOf(int width, int height, const PixelFunction& pixel) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color4B c = pixel(x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return rgba;
}

inline std::shared_ptr<engine::Texture> makeTexture(int width, int height, const PixelFunction& pixel) {
    return engine::Texture::createFromRgba(width, height, rgbaOf(width, height, pixel));
}

inline std::shared_ptr<engine::Texture> solidTexture(int width, int height, Color4B color) {
    return makeTexture(width, height, [color](int, int) { return color; });
}

// Top-left red, top-right green, bottom-left blue, bottom-right yellow: shows which way a
// picture was turned or mirrored.
inline Color4B quadrantColor(int x, int y, int width, int height) {
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    return bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
}

// An SDL surface holding the picture, for writing it as PNG or JPEG.
inline SDL_Surface* surfaceOf(int width, int height, const PixelFunction& pixel) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const Color4B c = pixel(x, y);
            row[x * 4] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    return surface;
}

inline bool writePng(const std::string& path, int width, int height, const PixelFunction& pixel) {
    SDL_Surface* surface = surfaceOf(width, height, pixel);
    const bool written = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return written;
}

// A fresh director with a running scene and a headless renderer of the design size.
class RenderTest : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        renderer = engine::Renderer::createHeadless();
        ASSERT_NE(renderer, nullptr);
    }

    // The pixel under the design point (x, y) (y up), in a frame of the design size.
    Color4B at(float x, float y) const {
        return renderer->readPixel(static_cast<int>(x), renderer->getFrameHeight() - 1 - static_cast<int>(y));
    }

    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace rendertest
