/*
 * Draws small scenes and reads pixels of the finished frame back, to check clipping, culling, draw
 * order, the fit of the design area to other frame sizes, screenshots and what one frame leaves
 * for the next. The tests share the fixture's scene and renderer: nodes go into the scene first,
 * then drawFrame runs, and only then do pixels and frame statistics tell of that scene. World
 * points count y upwards, while pixels read straight from the frame count it downwards from the
 * top-left corner. Tables of cases drive the parameterised tests, with most sample points a pixel
 * or two from an edge, so that a small shift shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/ColorRect.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/storage/TempFolder.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

// The origin becomes the clipping node's position and the size its content size, so nested origins
// add up: (150, 50) inside a box at (100, 100) starts at (250, 150) in the world. The rotation is
// in degrees, clockwise.
struct ClipBox {
    Rect rect;  // in the parent's space
    float rotation = 0;
};

struct ClipCase {
    std::string name;
    std::vector<ClipBox> clips;  // each inside the one before
    std::vector<Vec2> shown;     // world points where the white picture shows
    std::vector<Vec2> hidden;
    friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

class Clipping : public RenderTest, public ::testing::WithParamInterface<ClipCase> {};

// A white picture over the whole screen, below the innermost clipping node.
TEST_P(Clipping, ShowsTheSubtreeOnlyInsideEveryClip) {
    const ClipCase& c = GetParam();
    // Each clip becomes the parent of the next, so the picture ends up below all of them. With no
    // clips the parent stays the scene itself.
    std::shared_ptr<Node> parent = scene;
    for (const ClipBox& box : c.clips) {
        auto clip = Node::create();
        clip->setPosition(box.rect.origin);
        clip->setContentSize(box.rect.size);
        clip->setRotation(box.rotation);
        clip->setClippingEnabled(true);
        parent->addChild(clip);
        parent = clip;
    }
    auto picture = Sprite::createWithTexture(solidTexture(8, 8, kWhite));
    // Centred on the innermost clip's origin, the picture reaches 2000 units each way and covers
    // the 1280 x 720 screen in every case, turned or not. A black point is therefore the work of a
    // clip, not the end of the picture.
    picture->setContentSize({4000, 4000});
    parent->addChild(picture);
    renderer->drawFrame();
    for (const Vec2& p : c.shown)
        EXPECT_TRUE(near(at(p.x, p.y), kWhite)) << "at (" << p.x << ", " << p.y << ")";
    for (const Vec2& p : c.hidden)
        EXPECT_TRUE(near(at(p.x, p.y), kBlack)) << "at (" << p.x << ", " << p.y << ")";
}

// NestedClipsIntersect: the inner box spans x 250..450 and y 150..350, the outer x 100..300 and y
// 100..200, which leaves x 250..300, y 150..200. In DisjointClipsShowNothing the inner box starts
// at x 400, past the outer one's end at 300; the hidden points lie in one box or the other. The
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Clipping,
    ::testing::Values(
        ClipCase{"NoClip", {}, {{1, 1}, {1278, 718}}, {}},
        ClipCase{"OneClip",
                 {{{100, 100, 200, 100}}},
                 {{101, 101}, {298, 198}},
                 {{98, 150}, {302, 150}, {150, 98}, {150, 202}}},
        // The inner clip at (150, 50) of the outer one reaches out of it on the right and the top.
        ClipCase{"NestedClipsIntersect",
                 {{{100, 100, 200, 100}}, {{150, 50, 200, 200}}},
                 {{251, 151}, {298, 198}},
                 {{248, 175}, {302, 175}, {275, 148}, {275, 202}}},
        ClipCase{"DisjointClipsShowNothing",
                 {{{100, 100, 200, 100}}, {{300, 0, 50, 50}}},
                 {},
                 {{150, 150}, {425, 125}, {410, 110}}},
        // A turned clip clips to the box around it: turned about its origin, x 150..250, y 50..250.
        ClipCase{"TurnedClipUsesItsBox",
                 {{{150, 250, 200, 100}, 90}},
                 {{151, 249}, {248, 51}},
                 {{148, 150}, {252, 150}, {200, 48}, {200, 252}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderTest, NodesOutsideTheClipAreSkipped) {
    auto clip = Node::create();
    clip->setContentSize({100, 100});
    clip->setClippingEnabled(true);
    scene->addChild(clip);
    // The sprites are 100 x 100 and centred on these points, the clip spans 0..100 both ways. The
    // second covers y 99..199 and so overlaps by a single row; the third starts at y 200, the
    // fourth ends at x -10.
    const Vec2 positions[] = {{50, 50}, {50, 149}, {50, 250}, {-60, 50}, {2000, 2000}};
    for (Vec2 position : positions) {
        auto sprite = Sprite::createWithTexture(solidTexture(100, 100, kWhite));
        sprite->setPosition(position);
        clip->addChild(sprite);
    }
    renderer->drawFrame();
    // Partly inside counts as inside.
    EXPECT_EQ(renderer->getLastFrameStats().drawn, 2u);
    // Two and three make up the five sprites: the clipping node, which draws nothing itself,
    // counts in neither.
    EXPECT_EQ(renderer->getLastFrameStats().culled, 3u);
}

TEST_F(RenderTest, HiddenSubtreesAndChildrenBelowZeroFollowTheDrawOrder) {
    auto parent = ColorRect::create(kRed, {100, 100});
    auto below = ColorRect::create(kGreen, {200, 50});
    auto above = ColorRect::create(kBlue, {50, 200});
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    auto hidden = Node::create();
    hidden->setVisible(false);
    // The white child is itself visible and would cover the screen, so (500, 500) stays black only
    // if the parent's hiding reaches down to it.
    hidden->addChild(ColorRect::create(kWhite, {1280, 720}));
    scene->addChild(parent);
    scene->addChild(hidden);
    renderer->drawFrame();
    EXPECT_TRUE(near(at(75, 25), kRed));     // the parent over the child below zero
    EXPECT_TRUE(near(at(150, 25), kGreen));  // where only that child is
    EXPECT_TRUE(near(at(25, 25), kBlue));    // the child above over both
    EXPECT_TRUE(near(at(500, 500), kBlack));
}

struct FitCase {
    std::string name;
    ResolutionPolicy policy;
    int width, height;
    // The design rectangle (0, 0)-(640, 360) is red, (640, 360)-(1280, 720) green.
    std::vector<std::pair<Vec2, Color4B>> framePixels;  // from the frame's top-left corner
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

class FrameFit : public RenderTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FrameFit, StretchesTheDesignAreaOntoTheFrame) {
    const FitCase& c = GetParam();
    DisplayConfig display;
    display.policy = c.policy;
    Director::instance().setDisplayConfig(display);
    auto bottomLeft = ColorRect::create(kRed, {640, 360});
    auto topRight = ColorRect::create(kGreen, {640, 360});
    topRight->setPosition({640, 360});
    scene->addChild(bottomLeft);
    scene->addChild(topRight);
    // The frame size changes after the textures of earlier frames were made: they are made again.
    auto sprite = Sprite::createWithTexture(solidTexture(4, 4, kBlue));
    // The picture covers design x 1268..1272, y 8..12. At half size that is frame x 634..636 and,
    // counted from the top, y 354..356, where the case Half looks for blue at (635, 355).
    sprite->setPosition({1270, 10});
    scene->addChild(sprite);
    // This frame at the old size has to come before the change, or there would be no earlier
    // textures to make again.
    renderer->drawFrame();
    ASSERT_TRUE(renderer->setFrameSize(c.width, c.height));
    renderer->drawFrame();
    EXPECT_EQ(renderer->getFrameWidth(), c.width);
    for (const auto& [p, color] : c.framePixels)
        EXPECT_TRUE(near(renderer->readPixel(static_cast<int>(p.x), static_cast<int>(p.y)), color))
            << "at (" << p.x << ", " << p.y << ")";
}

// ShowAll takes the smaller factor, 400 / 1280 = 0.3125 against 400 / 720, so the picture fills
// rows 87.5 to 312.5. The samples at 86, 89, 311 and 314 keep clear of the two half-covered rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameFit,
    ::testing::Values(
        FitCase{"SameSize",
                ResolutionPolicy::ExactFit,
                1280,
                720,
                {{{1, 718}, kRed}, {{639, 361}, kRed}, {{641, 359}, kGreen}, {{641, 361}, kBlack}}},
        FitCase{"Half",
                ResolutionPolicy::ExactFit,
                640,
                360,
                {{{1, 358}, kRed},
                 {{319, 181}, kRed},
                 {{321, 179}, kGreen},
                 {{321, 181}, kBlack},
                 {{635, 355}, kBlue}}},
        // Aspect not kept: twice as wide, as tall.
        FitCase{"WiderOnly",
                ResolutionPolicy::ExactFit,
                2560,
                720,
                {{{1, 718}, kRed}, {{1279, 361}, kRed}, {{1281, 359}, kGreen}, {{1281, 361}, kBlack}}},
        FitCase{"SquareFrame",
                ResolutionPolicy::ExactFit,
                400,
                400,
                {{{1, 398}, kRed}, {{199, 201}, kRed}, {{201, 199}, kGreen}, {{399, 1}, kGreen}}},
        // Letter-boxed: 400 x 225 in the middle of 400 x 400, bands of 87.5 above and below.
        FitCase{"ShowAllLetterBoxes",
                ResolutionPolicy::ShowAll,
                400,
                400,
                {{{1, 86}, kBlack}, {{1, 311}, kRed}, {{399, 89}, kGreen}, {{1, 314}, kBlack}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderTest, ScreenshotIsAPngWithTheFramePixels) {
    auto panel = ColorRect::create({10, 200, 30, 255}, {300, 200});
    panel->setPosition({100, 100});
    auto sprite = Sprite::createWithTexture(
        makeTexture(16, 16, [](int x, int y) { return quadrantColor(x, y, 16, 16); }));
    sprite->setPosition({700, 400});
    // Turning and fading the sprite gives slanted edges and blended colours, so the comparison
    // covers more than flat fills.
    sprite->setRotation(20);
    sprite->setOpacity(200);
    scene->addChild(panel);
    scene->addChild(sprite);
    renderer->drawFrame();

    TempFolder folder;
    ASSERT_TRUE(renderer->saveScreenshot(folder.file("shot.png")));
    auto shot = Texture::createFromFile(folder.file("shot.png"));
    ASSERT_NE(shot, nullptr);
    // The sizes are asserted first because the loop below reads every pixel of a 1280 x 720
    // picture.
    ASSERT_EQ(shot->getPixelsWide(), 1280);
    ASSERT_EQ(shot->getPixelsHigh(), 720);
    // PNG is lossless, so the pixels must match exactly. They are counted, to give one failure
    // instead of up to 921600.
    int differing = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x)
            differing += shot->getPixel(x, y) == renderer->readPixel(x, y) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(renderer->saveScreenshot(folder.file("no/such/folder/shot.png")));
}

TEST_F(RenderTest, TranslucentFillsStayInsideTheClip) {
    auto clip = ColorRect::create(kBlue, {100, 100});
    clip->setClippingEnabled(true);
    auto dim = ColorRect::create({255, 255, 255, 128}, {1280, 720});
    // The fill reaches from (-50, -50) to (1230, 670), so both points expected black lie under it
    // but outside the clip. Inside, white at alpha 128 lifts the blue's red and green from 0 to
    // 128 and leaves its 255 as it is.
    dim->setPosition({-50, -50});
    clip->addChild(dim);
    scene->addChild(clip);
    renderer->drawFrame();
    EXPECT_TRUE(near(at(50, 50), {128, 128, 255, 255}));
    EXPECT_TRUE(near(at(150, 50), kBlack));
    EXPECT_TRUE(near(at(50, 150), kBlack));
}

struct NextFrameCase {
    std::string name;
    Color4B picture;
    Size size;
    Color4B shown;  // over black
    friend void PrintTo(const NextFrameCase& c, std::ostream* os) { *os << c.name; }
};

class NextFrame : public RenderTest, public ::testing::WithParamInterface<NextFrameCase> {};

// The frame is only cleared when something may show through; a moved picture leaves no trace.
TEST_P(NextFrame, StartsFromTheClearColour) {
    const NextFrameCase& c = GetParam();
    auto sprite = Sprite::createWithTexture(solidTexture(4, 4, c.picture));
    sprite->setContentSize(c.size);
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    renderer->drawFrame();
    // The first frame covered (10, 10); now the picture starts at (1000, 600) and leaves that
    // point bare. This matters most for the opaque picture as large as the frame: it hid
    // everything before the move, but no longer does.
    sprite->setPosition({1000, 600});
    renderer->drawFrame();
    EXPECT_TRUE(near(at(10, 10), kBlack));
    EXPECT_TRUE(near(at(1010, 610), c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextFrame,
    ::testing::Values(NextFrameCase{"Opaque", kWhite, {100, 100}, kWhite},
                      NextFrameCase{"Translucent", {255, 255, 255, 128}, {100, 100}, {128, 128, 128, 255}},
                      NextFrameCase{"OpaqueAndAsLargeAsTheFrame", kWhite, {1280, 720}, kWhite}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderTest, NoRunningSceneGivesTheClearColour) {
    // Without a scene, drawFrame must still clear the frame. The three channels differ, so swapped
    // ones would show.
    Director::instance().reset();
    renderer->setClearColor({1, 2, 3, 255});
    renderer->drawFrame();
    EXPECT_EQ(renderer->readPixel(640, 360), (Color4B{1, 2, 3, 255}));
}

}  // namespace
}  // namespace engine
