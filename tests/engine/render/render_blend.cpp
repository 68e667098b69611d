// Pictures stretched, faded or tinted, plain blends and plain copies of opaque pictures are drawn
// by the engine's own loops; told to, SDL's software renderer draws them instead. Both frames must
// agree pixel for pixel, within rounding, and exactly where the loops follow SDL's blitter of plain
// blends and its plain copy. The loop's vector lanes give the bytes of its one pixel at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/render/BlendCopy.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

// Noise, so that a picture pixel taken from one column or row too far shows: every channel of a
// pixel differs from its neighbours'. Alpha runs through transparent, translucent and opaque.
// A panel's picture: opaque but for a rim of 3 pixels of that mix.
enum class Alpha { Mixed, Opaque, OpaqueInsideRim };

Color4B noise(int x, int y, Alpha alpha, int width, int height) {
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    const uint32_t m = h * 2654435761u;
    static constexpr uint8_t kAlphas[] = {0, 255, 90, 170, 255, 30, 254, 1};
    const bool rim = std::min({x, y, width - 1 - x, height - 1 - y}) < 3;
    const bool opaque = alpha == Alpha::Opaque || (alpha == Alpha::OpaqueInsideRim && !rim);
    return {static_cast<uint8_t>(m >> 24), static_cast<uint8_t>(m >> 16), static_cast<uint8_t>(m >> 8),
            opaque ? uint8_t{255} : kAlphas[(x + 3 * y) % 8]};
}

struct BlendCase {
    std::string name;
    Vec2 scale{1, 1};
    uint8_t opacity = 255;
    Color3B color = Color3B::white();
    Vec2 position{320, 180};          // the sprite's centre, on the edge of the backdrop
    std::optional<Rect> clip{};       // a clipping node around the sprite
    std::optional<Rect> atlasRect{};  // a rectangle of the picture (64 or 128 x 48), not all of it
    Alpha alpha = Alpha::Mixed;
    bool ownLoop = true;  // whether the engine's loop is the one that draws it
    int tolerance = 2;    // per channel, from SDL's frame
    friend void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }
};

class OwnBlendLoop : public RenderTest, public ::testing::WithParamInterface<BlendCase> {
protected:
    std::vector<Color4B> frame() const {
        std::vector<Color4B> pixels;
        pixels.reserve(static_cast<size_t>(renderer->getFrameWidth()) * renderer->getFrameHeight());
        for (int y = 0; y < renderer->getFrameHeight(); ++y) {
            for (int x = 0; x < renderer->getFrameWidth(); ++x)
                pixels.push_back(renderer->readPixel(x, y));
        }
        return pixels;
    }
};

// An opaque noise backdrop on the left half of a frame cleared translucent, so that the picture
// is blended over opaque and over translucent pixels.
TEST_P(OwnBlendLoop, GivesTheFrameOfSdlsSoftwareRenderer) {
    const BlendCase& c = GetParam();
    // A frame of 640 x 360, a quarter of the usual: the whole frame is compared, three times.
    DisplayConfig display;
    display.designSize = {640, 360};
    Director::instance().setDisplayConfig(display);
    renderer = Renderer::createHeadless();
    ASSERT_NE(renderer, nullptr);
    renderer->setClearColor({20, 40, 60, 100});
    auto backdrop = Sprite::createWithTexture(
        makeTexture(64, 72, [](int x, int y) { return noise(x, y, Alpha::Opaque, 64, 72); }));
    backdrop->setAnchorPoint({0, 0});
    backdrop->setScale(5);
    scene->addChild(backdrop);
    std::shared_ptr<Node> parent = scene;
    if (c.clip) {
        auto clip = Node::create();
        clip->setPosition(c.clip->origin);
        clip->setContentSize(c.clip->size);
        clip->setClippingEnabled(true);
        scene->addChild(clip);
        parent = clip;
    }
    // The panel is wider, so that most of its runs of 16 pixels are opaque.
    const int width = c.alpha == Alpha::OpaqueInsideRim ? 128 : 64;
    auto sprite = Sprite::createWithTexture(
        makeTexture(width, 48, [&c, width](int x, int y) { return noise(x, y, c.alpha, width, 48); }));
    if (c.atlasRect) sprite->setTextureRect(*c.atlasRect);
    sprite->setPosition(c.clip ? c.position - c.clip->origin : c.position);
    sprite->setScaleX(c.scale.x);
    sprite->setScaleY(c.scale.y);
    sprite->setOpacity(c.opacity);
    sprite->setColor(c.color);
    parent->addChild(sprite);

    sprite->setVisible(false);
    renderer->drawFrame();
    const std::vector<Color4B> without = frame();
    sprite->setVisible(true);
    renderer->setOwnBlendLoop(false);
    renderer->drawFrame();
    EXPECT_EQ(renderer->getLastFrameStats().ownBlended, 0u);
    const std::vector<Color4B> bySdl = frame();
    renderer->setOwnBlendLoop(true);
    renderer->drawFrame();
    EXPECT_EQ(renderer->getLastFrameStats().ownBlended, c.ownLoop ? 1u : 0u);
    const std::vector<Color4B> own = frame();

    int worst = 0;
    size_t differing = 0;
    size_t changed = 0;  // by the picture
    for (size_t i = 0; i < own.size(); ++i) {
        const Color4B a = own[i], b = bySdl[i];
        const int d =
            std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        worst = std::max(worst, d);
        differing += d != 0;
        changed += !(bySdl[i] == without[i]);
        if (d > c.tolerance) {
            ADD_FAILURE() << "at (" << i % renderer->getFrameWidth() << ", " << i / renderer->getFrameWidth()
                          << "): " << ::testing::PrintToString(a) << " is not "
                          << ::testing::PrintToString(b);
            break;
        }
    }
    std::printf("%s: %zu pixels changed by the picture, %zu differ, by at most %d\n", c.name.c_str(), changed,
                differing, worst);
    EXPECT_EQ(changed > 0, c.opacity > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnBlendLoop,
    ::testing::Values(
        BlendCase{.name = "HalfSize", .scale = {0.5f, 0.5f}},
        BlendCase{.name = "ShrunkByAnOddFactor", .scale = {0.72f, 0.72f}},
        BlendCase{.name = "OneAndAHalfFaded", .scale = {1.5f, 1.5f}, .opacity = 200},
        BlendCase{.name = "Double", .scale = {2, 2}},
        // Untinted, half out of the frame: SDL blends it with another loop of its own, which
        // rounds alpha a little differently.
        BlendCase{.name = "DoubleHalfOffTheFrame", .scale = {2, 2}, .position = {630, 350}},
        BlendCase{.name = "WiderAndFlatter", .scale = {2.3f, 0.6f}},
        BlendCase{.name = "FadedUnstretched", .opacity = 200},
        BlendCase{.name = "TintedUnstretched", .color = {255, 128, 40}},
        BlendCase{
            .name = "TintedFadedStretched", .scale = {1.3f, 1.3f}, .opacity = 120, .color = {90, 200, 255}},
        BlendCase{.name = "Invisible", .scale = {1.5f, 1.5f}, .opacity = 0, .ownLoop = false},
        BlendCase{
            .name = "OverTranslucentPixels", .scale = {1.7f, 1.7f}, .opacity = 230, .position = {450, 150}},
        // The clip cuts the picture on every side.
        BlendCase{
            .name = "PartlyClipped", .scale = {1.5f, 1.5f}, .opacity = 200, .clip = Rect(295, 161, 47, 33)},
        BlendCase{.name = "PartlyOffTheFrame", .scale = {1.5f, 1.5f}, .opacity = 200, .position = {10, 352}},
        BlendCase{.name = "PartlyOffTheFrameAndClipped",
                  .scale = {2, 2},
                  .color = {200, 255, 90},
                  .position = {635, 5},
                  .clip = Rect(610, 0, 30, 31)},
        BlendCase{.name = "RectangleOfAnAtlas",
                  .scale = {1.7f, 1.7f},
                  .opacity = 220,
                  .atlasRect = Rect(16, 8, 31, 23)},
        BlendCase{.name = "OpaquePictureTinted",
                  .scale = {1.5f, 1.5f},
                  .color = {255, 0, 128},
                  .alpha = Alpha::Opaque},
        // A picture mostly opaque is the engine's also unstretched: its opaque runs are copied.
        // SDL blends the translucent rim unstretched with its other loop (see above).
        BlendCase{.name = "MostlyOpaqueUnstretched", .alpha = Alpha::OpaqueInsideRim},
        BlendCase{.name = "MostlyOpaqueClipped",
                  .clip = Rect(295, 161, 47, 33),
                  .atlasRect = Rect(3, 2, 117, 43),
                  .alpha = Alpha::OpaqueInsideRim},
        BlendCase{.name = "MostlyOpaqueStretched", .scale = {1.7f, 0.8f}, .alpha = Alpha::OpaqueInsideRim},
        BlendCase{.name = "MostlyOpaqueTinted", .color = {90, 200, 255}, .alpha = Alpha::OpaqueInsideRim},
        // Plain blends: the engine's, with the rounding of SDL's loop for them.
        BlendCase{.name = "Unstretched", .tolerance = 0},
        BlendCase{.name = "UnstretchedOverTranslucentPixels", .position = {450, 150}, .tolerance = 0},
        BlendCase{.name = "UnstretchedClipped", .clip = Rect(295, 161, 47, 33), .tolerance = 0},
        BlendCase{.name = "UnstretchedOffTheFrame", .position = {635, 5}, .tolerance = 0},
        BlendCase{.name = "UnstretchedRectangleOfAnAtlas", .atlasRect = Rect(5, 3, 27, 41), .tolerance = 0},
        // Plain copies of opaque pictures: the engine's, row by row.
        BlendCase{.name = "OpaquePictureUnstretched", .alpha = Alpha::Opaque, .tolerance = 0},
        BlendCase{.name = "OpaquePictureClippedOffTheFrame",
                  .position = {635, 5},
                  .clip = Rect(610, 0, 30, 31),
                  .atlasRect = Rect(5, 3, 27, 41),
                  .alpha = Alpha::Opaque,
                  .tolerance = 0},
        // SDL's own path is quick at this: it stays with SDL.
        BlendCase{.name = "OpaquePictureStretched",
                  .scale = {1.5f, 1.5f},
                  .alpha = Alpha::Opaque,
                  .ownLoop = false}),
    [](const auto& info) { return info.param.name; });

// ---- The loop alone, on surfaces of random bytes ----------------------------------------------

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// Random ARGB pixels; `alpha`, when given, sets each pixel's alpha from its position.
Surface randomSurface(int width, int height, uint32_t seed,
                      const std::function<int(int x, int y)>& alpha = {}) {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<uint32_t>(random());
            const int a = alpha ? alpha(x, y) : -1;
            if (a >= 0) row[x] = (row[x] & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
        }
    }
    return surface;
}

std::vector<uint32_t> pixelsOf(const SDL_Surface& surface) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface.pixels) +
                                                            y * surface.pitch);
        pixels.insert(pixels.end(), row, row + surface.w);
    }
    return pixels;
}

// A picture of 16-pixel runs clear, opaque and mixed (random alpha), and a frame of odd size.
struct LoopInputs {
    Surface picture = randomSurface(150, 70, 11, [](int x, int y) {
        const int kind = (x / 16 + y / 8) % 4;
        return kind == 0 ? 0 : kind == 1 ? 255 : -1;
    });
    sdl::Runs runs = sdl::findRuns(*picture);
    Surface frame = randomSurface(97, 61, 12);
};

struct LoopCase {
    std::string name;
    SDL_Rect from;
    SDL_Rect to;
    SDL_Rect clip{0, 0, 97, 61};
    std::optional<SDL_Rect> area{};  // a part of the clip redrawn
};

// Eight (AVX2), four (SSE2) and one pixel at a time, over every tint case and both arithmetics,
// with and without runs: the same bytes, and the copy changed the frame.
TEST(BlendLoop, VectorLanesGiveTheBytesOfOnePixelAtATime) {
    if (!sdl::vectorBlendLoop(sdl::Lanes::Four)) GTEST_SKIP() << "this build has no vector lanes (no SSE2)";
    // Where the CPU has no AVX2, Widest is Four again, tested all the same.
    std::printf("widest lanes: %s\n", sdl::vectorBlendLoop(sdl::Lanes::Widest) ? "AVX2" : "SSE2");
    std::vector<LoopCase> cases;
    // Unstretched, widths around one and two vectors of four and of eight, a run, and more.
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 23, 24, 25, 31, 64, 95})
        cases.push_back({"Unstretched" + std::to_string(width), {7, 3, width, 9}, {1, 4, width, 9}});
    cases.push_back({"Half", {0, 0, 150, 70}, {3, 2, 75, 35}});
    cases.push_back({"ShrunkByAnOddFactor", {5, 3, 140, 60}, {2, 1, 101 * 72 / 100, 43}});
    cases.push_back({"OneAndAHalf", {9, 4, 41, 27}, {5, 7, 61, 40}});
    cases.push_back({"WiderAndFlatter", {2, 2, 37, 50}, {0, 3, 85, 30}});
    cases.push_back({"StretchedOddWidth", {20, 10, 5, 7}, {4, 4, 11, 13}});
    cases.push_back({"UnstretchedClipped", {0, 0, 150, 70}, {-20, -5, 150, 70}, {3, 5, 51, 29}});
    cases.push_back({"StretchedClipped", {0, 0, 60, 40}, {10, 8, 83, 47}, {13, 9, 45, 33}});
    cases.push_back({"StretchedOffTheFrame", {0, 0, 60, 40}, {-9, 30, 90, 60}, {0, 0, 97, 61}});
    cases.push_back(
        {"UnstretchedPartRedrawn", {4, 4, 90, 50}, {2, 3, 90, 50}, {0, 0, 97, 61}, {{11, 7, 29, 13}}});
    cases.push_back(
        {"StretchedPartRedrawn", {0, 0, 60, 40}, {5, 5, 87, 55}, {0, 0, 97, 61}, {{12, 9, 33, 21}}});
    const Color4B tints[] = {{255, 255, 255, 255}, {255, 128, 40, 255}, {255, 255, 255, 200},
                             {90, 200, 255, 120},  {0, 0, 0, 255},      {255, 255, 255, 0}};
    for (const LoopCase& c : cases) {
        for (const Color4B tint : tints) {
            for (const auto arithmetic : {sdl::Arithmetic::Scaled, sdl::Arithmetic::Blit}) {
                for (const bool withRuns : {true, false}) {
                    SCOPED_TRACE(c.name + " tint " + ::testing::PrintToString(tint) +
                                 (arithmetic == sdl::Arithmetic::Blit ? " blit" : " scaled") +
                                 (withRuns ? " with runs" : " without runs"));
                    LoopInputs in;
                    const std::vector<uint32_t> before = pixelsOf(*in.frame);
                    const sdl::Picture picture{*in.picture, withRuns ? std::span<const uint8_t>(in.runs.kinds)
                                                                     : std::span<const uint8_t>()};
                    std::vector<uint32_t> frames[3];
                    for (const auto lanes : {sdl::Lanes::Widest, sdl::Lanes::Four, sdl::Lanes::One}) {
                        Surface frame = randomSurface(97, 61, 12);
                        sdl::blendCopy(*frame, c.clip, c.area.value_or(c.clip), picture, c.from, c.to, tint,
                                       arithmetic, lanes);
                        frames[static_cast<int>(lanes)] = pixelsOf(*frame);
                    }
                    EXPECT_EQ(frames[2] == before, tint.a == 0);
                    ASSERT_TRUE(frames[0] == frames[2]) << "eight at a time";
                    ASSERT_TRUE(frames[1] == frames[2]) << "four at a time";
                }
            }
        }
    }
}

// The arithmetic of SDL's blitter of plain blends, over every picture alpha on random frames, all
// lanes: SDL's bytes exactly.
TEST(BlendLoop, PlainBlendsGiveTheBytesOfSdlsBlitter) {
    const Surface picture = randomSurface(256, 200, 21, [](int x, int) { return x; });
    const SDL_Rect from{3, 5, 250, 190};
    const SDL_Rect to{-7, 11, 250, 190};
    const Surface bySdl = randomSurface(240, 180, 22);
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect onto = to;
    ASSERT_EQ(SDL_BlitSurface(picture.get(), &from, bySdl.get(), &onto), 0);
    const std::vector<uint32_t> expected = pixelsOf(*bySdl);
    ASSERT_NE(expected, pixelsOf(*randomSurface(240, 180, 22)));
    for (const auto lanes : {sdl::Lanes::Widest, sdl::Lanes::Four, sdl::Lanes::One}) {
        const Surface frame = randomSurface(240, 180, 22);
        sdl::blendCopy(*frame, {0, 0, 240, 180}, {*picture, {}}, from, to, {255, 255, 255, 255},
                       sdl::Arithmetic::Blit, lanes);
        const std::vector<uint32_t> own = pixelsOf(*frame);
        size_t differing = 0;
        for (size_t i = 0; i < own.size(); ++i)
            differing += own[i] != expected[i];
        EXPECT_EQ(differing, 0u) << "lanes " << static_cast<int>(lanes);
    }
}

}  // namespace
}  // namespace engine
