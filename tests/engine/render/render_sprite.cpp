/*
 * Builds small scenes, draws one frame and compares chosen pixels with expected colours, to pin
 * down how pictures and filled rectangles are placed, blended, tinted and cut out of a larger
 * texture. The parameterised tests share one path: a case holds the settings, the test applies
 * them to a node, adds it to the fixture's scene, calls drawFrame and then samples the result. The
 * scene has to be complete before drawFrame, because the samples show the last drawn frame. Sample
 * points are in design space with y pointing up, so the top row of a picture lands at the larger
 * y.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/ColorRect.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

// Settings for one node, used for the sprite and, in some cases, for the parent around it. The
// defaults are neutral (scale 1, no turn), so a case spells out just the part it is about.
struct Placement {
    Vec2 position;
    std::optional<Vec2> anchor;  // the sprite's own (centre) when not given
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0;

    // Touches the anchor when the case names one. Otherwise the node keeps the anchor it was
    // created with, and that is what CentredByDefault relies on.
    void applyTo(Node& node) const {
        node.setPosition(position);
        if (anchor) node.setAnchorPoint(*anchor);
        node.setScaleX(scaleX);
        node.setScaleY(scaleY);
        node.setRotation(rotation);
    }
};

struct Sample {
    Vec2 point;  // design space
    Color4B color;
};

// Samples near an expected edge come on both sides of it, such as x 182 and 178 around a left edge
// at 180, so a shift or a wrong size of a few units changes a colour.
struct PlacementCase {
    std::string name;
    std::optional<Placement> parent;  // a plain node around the sprite, anchored at (0, 0)
    Placement sprite;
    std::vector<Sample> samples;
    // GoogleTest finds this friend through argument-dependent lookup and prints the case's name on
    // a failure instead of its raw bytes.
    friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }
};

class SpritePlacement : public RenderTest, public ::testing::WithParamInterface<PlacementCase> {};

// A 40 x 20 picture in four colours (see quadrantColor) on black.
TEST_P(SpritePlacement, DrawsThePictureWhereTheTransformPutsIt) {
    const PlacementCase& c = GetParam();
    auto sprite = Sprite::createWithTexture(
        makeTexture(40, 20, [](int x, int y) { return quadrantColor(x, y, 40, 20); }));
    c.sprite.applyTo(*sprite);
    if (c.parent) {
        auto parent = Node::create();
        // With a parent, the sprite's position is in the parent's space, while the samples stay in
        // design space. Both transforms therefore have to be combined in the right order for the
        // colours to match.
        c.parent->applyTo(*parent);
        parent->addChild(sprite);
        scene->addChild(parent);
    } else {
        scene->addChild(sprite);
    }
    renderer->drawFrame();
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong sample with its
    // point.
    for (const Sample& sample : c.samples)
        EXPECT_TRUE(near(at(sample.point.x, sample.point.y), sample.color))
            << "at (" << sample.point.x << ", " << sample.point.y << ")";
}

// To check a turned case by hand, take the sample relative to the centre and turn it back. At 45
// degrees (200, 110) is (0, 10) from the centre, which turns back to about (-7, 7): left and
// above, so red. (219, 119) turns back to about (0, 27), beyond the half height of 10, so black.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePlacement,
    ::testing::Values(
        // Centred on (200, 100): x 180..220, y 90..110; the top of the picture is up.
        PlacementCase{"CentredByDefault",
                      std::nullopt,
                      {{200, 100}, std::nullopt},
                      {{{182, 108}, kRed},
                       {{218, 108}, kGreen},
                       {{182, 92}, kBlue},
                       {{218, 92}, kYellow},
                       {{178, 100}, kBlack},
                       {{222, 100}, kBlack},
                       {{200, 88}, kBlack},
                       {{200, 112}, kBlack}}},
        PlacementCase{
            "AnchoredAtItsCorner",
            std::nullopt,
            {{200, 100}, Vec2{0, 0}},
            {{{202, 118}, kRed}, {{238, 102}, kYellow}, {{198, 110}, kBlack}, {{242, 110}, kBlack}}},
        // 80 x 60 about the centre: x 160..240, y 70..130.
        PlacementCase{"ScaledAboutTheAnchor",
                      std::nullopt,
                      {{200, 100}, std::nullopt, 2, 3},
                      {{{162, 128}, kRed}, {{238, 72}, kYellow}, {{158, 100}, kBlack}, {{200, 132}, kBlack}}},
        // A quarter turn clockwise: the top edge (red, green) now faces right; 20 x 40.
        PlacementCase{"TurnedClockwise",
                      std::nullopt,
                      {{200, 100}, std::nullopt, 1, 1, 90},
                      {{{208, 118}, kRed},
                       {{208, 82}, kGreen},
                       {{192, 118}, kBlue},
                       {{192, 82}, kYellow},
                       {{212, 100}, kBlack},
                       {{200, 122}, kBlack}}},
        // 45 degrees: the centre keeps its colour boundary, the old corners are cut away.
        PlacementCase{"TurnedByAnOddAngle",
                      std::nullopt,
                      {{200, 100}, std::nullopt, 1, 1, 45},
                      {{{200, 110}, kRed}, {{210, 100}, kGreen}, {{219, 119}, kBlack}, {{181, 81}, kBlack}}},
        PlacementCase{"MirroredByANegativeScale",
                      std::nullopt,
                      {{200, 100}, std::nullopt, -1, 1},
                      {{{182, 108}, kGreen}, {{218, 108}, kRed}, {{182, 92}, kYellow}, {{218, 92}, kBlue}}},
        // The parent at (300, 200) doubles everything: the sprite's centre (10, 5) lands on
        // (320, 210), and it is 80 x 40.
        PlacementCase{
            "InsideATransformedParent",
            Placement{{300, 200}, Vec2{0, 0}, 2, 2},
            {{10, 5}, std::nullopt},
            {{{282, 228}, kRed}, {{358, 192}, kYellow}, {{278, 210}, kBlack}, {{362, 210}, kBlack}}},
        // A turned parent turns its child about the parent's origin: (50, 0) goes to (400, 150).
        PlacementCase{"InsideATurnedParent",
                      Placement{{400, 200}, Vec2{0, 0}, 1, 1, 90},
                      {{50, 0}, std::nullopt},
                      {{{408, 168}, kRed}, {{392, 132}, kYellow}, {{400, 172}, kBlack}}}),
    [](const auto& info) { return info.param.name; });

// The expected colour is the product of the parent's and child's values, each taken as a fraction
// of 255.
struct TintCase {
    std::string name;
    uint8_t parentOpacity;
    uint8_t childOpacity;
    Color3B parentColor;
    Color3B childColor;
    float rotation;    // turned quads take the other drawing path; they must blend the same
    Color4B expected;  // a white picture over black
    friend void PrintTo(const TintCase& c, std::ostream* os) { *os << c.name; }
};

class SpriteTint : public RenderTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(SpriteTint, MultipliesTheDisplayedColourAndOpacity) {
    const TintCase& c = GetParam();
    auto parent = Node::create();
    parent->setOpacity(c.parentOpacity);
    parent->setColor(c.parentColor);
    auto sprite = Sprite::createWithTexture(solidTexture(40, 40, kWhite));
    // The parent keeps its default placement, so this is also the sprite's centre in design space.
    // Turning about the centre leaves the sampled point covered at each angle used here.
    sprite->setPosition({100, 100});
    sprite->setRotation(c.rotation);
    sprite->setOpacity(c.childOpacity);
    sprite->setColor(c.childColor);
    parent->addChild(sprite);
    scene->addChild(parent);
    renderer->drawFrame();
    // The 3 leaves room for rounding: 128 * 128 / 255 is 64.25, which no 8-bit channel can hold
    // exactly.
    EXPECT_TRUE(near(at(100, 100), c.expected, 3));
}

// TintCascades shows the product per channel: (0, 255, 255) times (255, 128, 255) gives (0, 128,
// 255). The turned cases repeat unturned settings or similar ones, so a difference between the two
// drawing paths shows up here.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteTint,
    ::testing::Values(
        TintCase{"Opaque", 255, 255, Color3B::white(), Color3B::white(), 0, kWhite},
        TintCase{"HalfOpaque", 255, 128, Color3B::white(), Color3B::white(), 0, {128, 128, 128, 255}},
        TintCase{"OpacityCascades", 128, 128, Color3B::white(), Color3B::white(), 0, {64, 64, 64, 255}},
        TintCase{
            "TurnedOpacityCascades", 128, 128, Color3B::white(), Color3B::white(), 30, {64, 64, 64, 255}},
        TintCase{"Tinted", 255, 255, Color3B::white(), {255, 0, 0}, 0, kRed},
        TintCase{"TintCascades", 255, 255, {0, 255, 255}, {255, 128, 255}, 0, {0, 128, 255, 255}},
        TintCase{"TurnedTinted", 255, 255, Color3B::white(), {0, 0, 255}, 30, kBlue},
        TintCase{"TintAndOpacity", 255, 128, Color3B::white(), {255, 0, 0}, 0, {128, 0, 0, 255}},
        TintCase{"Transparent", 0, 255, Color3B::white(), Color3B::white(), 0, kBlack}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderTest, PictureAlphaBlendsOverWhatIsBelow) {
    auto below = ColorRect::create(kBlue, {100, 100});
    auto above = Sprite::createWithTexture(solidTexture(10, 10, {255, 0, 0, 128}));
    above->setPosition({50, 50});
    // Siblings are drawn in the order they are added, so the blue rectangle has to go in first to
    // lie underneath.
    scene->addChild(below);
    scene->addChild(above);
    renderer->drawFrame();
    // Red contributes 255 * 128 / 255 = 128 and the blue below keeps the remaining 127 parts. The
    // sprite covers 45 to 55, so the next sample at (20, 20) sees plain blue.
    EXPECT_TRUE(near(at(50, 50), {128, 0, 127, 255}));
    EXPECT_TRUE(near(at(20, 20), kBlue));
}

TEST_F(RenderTest, ColourRectangleFillsItsContentTintedByTheNode) {
    // A ColorRect grows up and right from its position: this one covers x 10 to 110 and y 10 to
    // 60, which is what the corner samples and the black one at x 112 check.
    auto panel = ColorRect::create({255, 255, 0, 255}, {100, 50});
    panel->setPosition({10, 10});
    panel->setOpacity(128);
    auto child = ColorRect::create(kWhite, {10, 10});
    child->setPosition({200, 0});  // in the panel's space: its fill does not tint its children
    panel->addChild(child);
    scene->addChild(panel);
    renderer->drawFrame();
    EXPECT_TRUE(near(at(12, 12), {128, 128, 0, 255}));
    EXPECT_TRUE(near(at(108, 58), {128, 128, 0, 255}));
    EXPECT_TRUE(near(at(112, 30), kBlack));
    // The child covers x 210 to 220 and y 10 to 20. Halved white gives equal channels; a yellow
    // result would mean that the panel's fill colour had leaked into its child.
    EXPECT_TRUE(near(at(215, 15), {128, 128, 128, 255}));  // the panel's opacity cascades
}

// Without a contentSize the sprite takes the size of the part it shows; with one, that part is
// stretched to fill it.
struct RectCase {
    std::string name;
    Rect rect;
    std::optional<Size> contentSize;
    Size expectedSize;
    std::vector<Sample> samples;  // the sprite is anchored at (0, 0) on (100, 100)
    friend void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }
};

class SpriteTextureRect : public RenderTest, public ::testing::WithParamInterface<RectCase> {};

// A strip of four 10 x 10 cells: red, green, blue, yellow, as digit strips and card sheets are.
TEST_P(SpriteTextureRect, ShowsOnlyThatPartOfTheTexture) {
    const RectCase& c = GetParam();
    const Color4B cells[] = {kRed, kGreen, kBlue, kYellow};
    // Integer division maps x 0..9 to cell 0 and so on up to x 39 in cell 3, so the width must
    // stay at ten times the number of cells.
    auto strip = makeTexture(40, 10, [&](int x, int) { return cells[x / 10]; });
    auto sprite = Sprite::createWithTexture(strip, c.rect);
    // Set after creation, since creating the sprite from a rectangle already gives it a content
    // size.
    if (c.contentSize) sprite->setContentSize(*c.contentSize);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    renderer->drawFrame();
    EXPECT_EQ(sprite->getContentSize(), c.expectedSize);
    for (const Sample& sample : c.samples)
        EXPECT_TRUE(near(at(sample.point.x, sample.point.y), sample.color))
            << "at (" << sample.point.x << ", " << sample.point.y << ")";
}

// In ClampedToTheTexture the rectangle starts at x 30 and asks for 50 x 50, but the strip is 40 x
// 10, so 10 x 10 remains. The sample at x 111 is black because the sprite then ends at 110.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteTextureRect,
    ::testing::Values(RectCase{"OneCell",
                               {20, 0, 10, 10},
                               std::nullopt,
                               {10, 10},
                               {{{101, 101}, kBlue}, {{108, 108}, kBlue}, {{111, 105}, kBlack}}},
                      RectCase{"TwoCells",
                               {10, 0, 20, 10},
                               std::nullopt,
                               {20, 10},
                               {{{101, 105}, kGreen}, {{118, 105}, kBlue}, {{121, 105}, kBlack}}},
                      RectCase{"StretchedToTheContentSize",
                               {30, 0, 10, 10},
                               Size{40, 40},
                               {40, 40},
                               {{{101, 101}, kYellow}, {{138, 138}, kYellow}, {{141, 120}, kBlack}}},
                      RectCase{"ClampedToTheTexture",
                               {30, 0, 50, 50},
                               std::nullopt,
                               {10, 10},
                               {{{105, 105}, kYellow}, {{111, 105}, kBlack}}}),
    [](const auto& info) { return info.param.name; });

// A picture that can't be loaded still yields a usable node, so callers need no null check before
// placing it. Its size is zero and it adds nothing to the frame's drawn count.
TEST_F(RenderTest, MissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    auto sprite = Sprite::create("/nonexistent/picture.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size());
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    renderer->drawFrame();
    EXPECT_EQ(renderer->getLastFrameStats().drawn, 0u);
}

}  // namespace
}  // namespace engine
