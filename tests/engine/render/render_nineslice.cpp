#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/NineSlice.h"
#include "engine/render/SpriteFrame.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

constexpr Color4B kGrey{128, 128, 128, 255};

// 30 x 30: 10 x 10 corners red (top-left), green (top-right), blue (bottom-left) and yellow
// (bottom-right), grey edges, a white centre.
Color4B tile(int x, int y) {
    const int column = x / 10;
    const int row = y / 10;
    if (column == 1 && row == 1) return kWhite;
    if (column == 1 || row == 1) return kGrey;
    return quadrantColor(x, y, 30, 30);
}

struct Sample {
    Vec2 point;  // from the bottom-left corner of the node
    Color4B color;
};

struct SliceCase {
    std::string name;
    std::optional<Rect> insets;
    Size size;
    std::vector<Sample> samples;
    friend void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.name; }
};

class NineSliceDrawing : public RenderTest, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(NineSliceDrawing, StretchesEdgesAndCentreAndKeepsTheCorners) {
    const SliceCase& c = GetParam();
    auto node =
        NineSlice::createWithSpriteFrame(SpriteFrame::create(makeTexture(30, 30, tile), {0, 0, 30, 30}));
    if (c.insets) node->setCapInsets(*c.insets);
    node->setContentSize(c.size);
    node->setAnchorPoint({0, 0});
    node->setPosition({100, 100});
    scene->addChild(node);
    renderer->drawFrame();
    for (const Sample& sample : c.samples)
        EXPECT_TRUE(near(at(100 + sample.point.x, 100 + sample.point.y), sample.color))
            << "at (" << sample.point.x << ", " << sample.point.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NineSliceDrawing,
    ::testing::Values(
        // Default caps: a third of each side, 10 pixels.
        SliceCase{"Wide",
                  std::nullopt,
                  {200, 100},
                  {{{0, 99}, kRed},
                   {{9, 90}, kRed},
                   {{10, 95}, kGrey},  // the top edge starts right after the corner
                   {{190, 95}, kGreen},
                   {{199, 90}, kGreen},
                   {{189, 95}, kGrey},
                   {{0, 0}, kBlue},
                   {{9, 9}, kBlue},
                   {{199, 0}, kYellow},
                   {{190, 9}, kYellow},
                   {{5, 50}, kGrey},
                   {{100, 5}, kGrey},
                   {{100, 50}, kWhite},
                   {{11, 11}, kWhite},
                   {{188, 88}, kWhite},
                   {{201, 50}, kBlack}}},
        SliceCase{"GivenInsets",
                  Rect{5, 5, 20, 20},
                  {100, 60},
                  {{{4, 55}, kRed},
                   {{95, 55}, kGreen},
                   {{4, 4}, kBlue},
                   {{95, 4}, kYellow},
                   // The top edge stretches the source from x 5 to 25: the end of the red corner,
                   // then the grey edge.
                   {{6, 58}, kRed},
                   {{50, 58}, kGrey},
                   {{50, 30}, kWhite}}},
        // Smaller than two caps: each corner gets half.
        SliceCase{"SmallerThanTheCaps",
                  std::nullopt,
                  {10, 10},
                  {{{1, 8}, kRed}, {{8, 8}, kGreen}, {{1, 1}, kBlue}, {{8, 1}, kYellow}, {{11, 5}, kBlack}}}),
    [](const auto& info) { return info.param.name; });

TEST(NineSliceInsets, DefaultToAThirdAndStayInThePicture) {
    auto node =
        NineSlice::createWithSpriteFrame(SpriteFrame::create(makeTexture(30, 60, tile), {0, 0, 30, 60}));
    EXPECT_EQ(node->getContentSize(), Size(30, 60));
    EXPECT_EQ(node->getCapInsets(), Rect(10, 20, 10, 20));
    node->setCapInsets({20, 50, 40, 40});
    EXPECT_EQ(node->getCapInsets(), Rect(20, 50, 10, 10));
}

}  // namespace
}  // namespace engine
