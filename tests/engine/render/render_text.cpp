/*
 * Checks text labels from measuring to pixels: line breaking, content size, alignment in a box,
 * marks on Vietnamese letters, and which changes make a label produce a new texture. Expected
 * sizes come from measuring the same font directly, so the tests hold no fixed glyph widths. Tests
 * of layout and texture reuse create labels without a scene, while the drawing tests add the label
 * to the scene, draw a frame and search it for lit pixels. Those read the whole frame, so nothing
 * else bright may be in the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Label.h"
#include "tests/engine/render/RenderTest.h"

namespace engine {
namespace {

using namespace rendertest;

// An absolute path, so this font has to be installed here on the machine that runs the tests.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 24;

// Must ask for the same file and size as the labels under test, or the expected measures would
// belong to another font.
std::shared_ptr<Font> font() {
    return Font::get(kFont, static_cast<int>(kSize));
}

TEST(LabelMeasure, GrowsWithTheTextOnOneLine) {
    // Each string extends the one before it, several by an accented letter that takes more than
    // one byte in UTF-8, so the width has to grow at each step while the height stays that of one
    // line.
    const std::vector<std::string> texts = {"T", "Tà", "Tài", "Tài X", "Tài Xỉu", "Tài Xỉu 1.000.000"};
    float previous = 0;
    for (const std::string& text : texts) {
        auto label = Label::createWithTTF(text, kFont, kSize);
        EXPECT_GT(label->getContentSize().width, previous) << text;
        EXPECT_EQ(label->getContentSize().height, static_cast<float>(font()->getLineHeight())) << text;
        EXPECT_EQ(label->getLineCount(), 1u);
        previous = label->getContentSize().width;
    }
}

struct WrapCase {
    std::string name;
    std::string text;
    // A function rather than a number, so the font is measured when the test runs and not while
    // the list of cases is being built.
    std::function<float()> width;  // of the dimensions; 0: no wrapping
    std::vector<std::string> lines;
    friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
};

class LabelWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(LabelWrap, BreaksLinesToTheWidth) {
    const WrapCase& c = GetParam();
    const float width = c.width();
    auto label = Label::createWithTTF(c.text, kFont, kSize, {width, 0});
    ASSERT_EQ(label->getLineCount(), c.lines.size());
    float widest = 0;
    for (const std::string& line : c.lines)
        widest = std::max(widest, static_cast<float>(font()->measureWidth(line)));
    const int lines = static_cast<int>(c.lines.size());
    // The first line takes the full line height and each further one adds a line skip: three lines
    // need two skips plus one height. No lines means a height of 0, which needs its own branch
    // because the formula would give a height for -1 skips.
    const float height =
        lines == 0 ? 0 : static_cast<float>((lines - 1) * font()->getLineSkip() + font()->getLineHeight());
    // A wrapped label is as wide as it was told to be, even when its lines are shorter; without a
    // width it shrinks to its widest line.
    EXPECT_EQ(label->getContentSize(), Size(width > 0 ? width : widest, height));
}

// Just wide enough for the widest of the lines.
float widthOf(std::initializer_list<std::string> lines) {
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, font()->measureWidth(line));
    // The extra 1 is slack for a line that exactly fits. It has to stay below the width of one
    // more letter, or the expected breaks would move.
    return static_cast<float>(widest) + 1;
}

// InsideAWordLongerThanTheWidth has no space to break at, so ten letters at a width of about four
// become pieces of 4, 4 and 2. With a width of 0 the text breaks at its newlines alone, and an
// empty text has no lines at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelWrap,
    ::testing::Values(
        WrapCase{"OneLineWhenItFits", "Tài Xỉu", [] { return widthOf({"Tài Xỉu"}); }, {"Tài Xỉu"}},
        WrapCase{"AtSpaces",
                 "Chúc mừng bạn đã thắng",
                 [] {
                     return widthOf({"Chúc mừng bạn", "đã thắng"});
                 },
                 {"Chúc mừng bạn", "đã thắng"}},
        WrapCase{"SeveralLines",
                 "một hai ba bốn năm sáu",
                 [] {
                     return widthOf({"một hai", "ba bốn", "năm sáu"});
                 },
                 {"một hai", "ba bốn", "năm sáu"}},
        WrapCase{"InsideAWordLongerThanTheWidth",
                 "Xxxxxxxxxx",
                 [] { return widthOf({"Xxxx"}); },
                 {"Xxxx", "xxxx", "xx"}},
        WrapCase{"AtNewLinesWithoutAWidth", "Số dư\nNạp tiền", [] { return 0.0f; }, {"Số dư", "Nạp tiền"}},
        WrapCase{"EmptyText", "", [] { return 0.0f; }, {}}),
    [](const auto& info) { return info.param.name; });

// The box around the lit pixels of the frame, in design coordinates; empty when all is black.
struct Lit {
    int count = 0;
    // Starting with the bounds inverted lets the first lit pixel set all four. While count is 0
    // they mean nothing, so check count before using them.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

class LabelDrawing : public RenderTest {
protected:
    Lit litPixels() const {
        Lit lit;
        for (int y = 0; y < renderer->getFrameHeight(); ++y) {
            for (int x = 0; x < renderer->getFrameWidth(); ++x) {
                const Color4B c = renderer->readPixel(x, y);
                // Skips the background and faint antialiased edges. The channels are summed as
                // int, so the sum can't wrap at 255.
                if (c.r + c.g + c.b < 150) continue;
                ++lit.count;
                // readPixel counts rows from the top and design space counts from the bottom: in a
                // frame 720 high, row 0 becomes 719. One frame pixel is taken as one design unit.
                const float designY = static_cast<float>(renderer->getFrameHeight() - 1 - y);
                lit.minX = std::min(lit.minX, static_cast<float>(x));
                lit.maxX = std::max(lit.maxX, static_cast<float>(x));
                lit.minY = std::min(lit.minY, designY);
                lit.maxY = std::max(lit.maxY, designY);
            }
        }
        return lit;
    }
};

TEST_F(LabelDrawing, VietnameseTextRendersWithEveryMark) {
    auto label = Label::createWithTTF("Đăng nhập thất bại. Vui lòng thử lại!", kFont, kSize);
    label->setPosition({640, 360});
    scene->addChild(label);
    renderer->drawFrame();
    const Lit lit = litPixels();
    EXPECT_GT(lit.count, 200);
    const Size size = label->getContentSize();
    // The label is centred on x 640, so half its width lies on either side; the 1 allows for
    // rounding to whole pixels.
    EXPECT_GE(lit.minX, 640 - size.width / 2 - 1);
    EXPECT_LE(lit.maxX, 640 + size.width / 2 + 1);
    // A marked letter is the letter with its marks, not the letter alone.
    const auto plain = Label::createWithTTF("a", kFont, kSize)->getTexture();
    // Holding the texture by shared pointer keeps it alive after the temporary label is gone.
    const auto marked = Label::createWithTTF("ắ", kFont, kSize)->getTexture();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(marked, nullptr);
    int differing = 0;
    for (int y = 0; y < std::min(plain->getPixelsHigh(), marked->getPixelsHigh()); ++y) {
        // The two textures may differ in size, so the comparison stays inside the area they share.
        // Each differing alpha adds 1, as the bool converts to int.
        for (int x = 0; x < std::min(plain->getPixelsWide(), marked->getPixelsWide()); ++x)
            differing += plain->getPixel(x, y).a != marked->getPixel(x, y).a;
    }
    EXPECT_GT(differing, 10);
}

struct AlignCase {
    std::string name;
    TextHAlignment h;
    TextVAlignment v;
    // Where the lit pixels sit in the 400 x 200 box anchored at (100, 100): at its left,
    // middle or right edge (-1, 0, 1), and at its top, middle or bottom (1, 0, -1).
    int column;
    int row;
    friend void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }
};

class LabelAlignment : public LabelDrawing, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignment, PlacesTheTextInItsBox) {
    const AlignCase& c = GetParam();
    auto label = Label::createWithTTF("Hũ 999", kFont, kSize, {400, 200}, c.h, c.v);
    label->setAnchorPoint({0, 0});
    label->setPosition({100, 100});
    scene->addChild(label);
    renderer->drawFrame();
    EXPECT_EQ(label->getContentSize(), Size(400, 200));
    const Lit lit = litPixels();
    ASSERT_GT(lit.count, 0);
    const float lineHeight = static_cast<float>(font()->getLineHeight());
    const float textWidth = static_cast<float>(font()->measureWidth("Hũ 999"));
    // The box spans x 100 to 500 with its middle at 300, so centred text starts half its width
    // left of 300 and right-aligned text starts its full width left of 500.
    const float expectedLeft = c.column < 0 ? 100 : c.column == 0 ? 300 - textWidth / 2 : 500 - textWidth;
    // The box spans y 100 to 300. This is the bottom of the text line, so top alignment puts it
    // one line height below 300.
    const float expectedBottom = c.row > 0 ? 300 - lineHeight : c.row == 0 ? 200 - lineHeight / 2 : 100;
    // Glyphs may start a little inside their advance width, hence the 4. Vertically they need not
    // fill the line, so the next two checks ask just that the pixels lie within it.
    EXPECT_NEAR(lit.minX, expectedLeft, 4);
    EXPECT_GE(lit.minY, expectedBottom - 1);
    EXPECT_LE(lit.maxY, expectedBottom + lineHeight + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelAlignment,
    ::testing::Values(AlignCase{"LeftTop", TextHAlignment::Left, TextVAlignment::Top, -1, 1},
                      AlignCase{"CentreCentre", TextHAlignment::Center, TextVAlignment::Center, 0, 0},
                      AlignCase{"RightBottom", TextHAlignment::Right, TextVAlignment::Bottom, 1, -1}),
    [](const auto& info) { return info.param.name; });

struct ChangeCase {
    std::string name;
    std::function<void(Label&)> change;
    bool rendersAgain;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class LabelRendering : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LabelRendering, RendersAgainOnlyWhenTheTextLooksDifferent) {
    const ChangeCase& c = GetParam();
    auto label = Label::createWithTTF("Tiền thưởng", kFont, kSize, {300, 0});
    // Keeping the old texture alive matters: were it freed, a new one could get the same address
    // and look unchanged.
    const std::shared_ptr<Texture> before = label->getTexture();
    ASSERT_NE(before, nullptr);
    c.change(*label);
    EXPECT_EQ(label->getTexture() != before, c.rendersAgain);
}

// Position, node colour and opacity are expected to leave the texture as it is, while the text
// colour is part of the texture. Setting an equal string must also be recognised as no change.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelRendering,
    ::testing::Values(ChangeCase{"SameText", [](Label& l) { l.setString("Tiền thưởng"); }, false},
                      ChangeCase{"Moved",
                                 [](Label& l) {
                                     l.setPosition({5, 5});
                                 },
                                 false},
                      ChangeCase{"Tinted",
                                 [](Label& l) {
                                     l.setColor({255, 0, 0});
                                 },
                                 false},
                      ChangeCase{"Faded", [](Label& l) { l.setOpacity(10); }, false},
                      ChangeCase{"VerticallyAligned",
                                 [](Label& l) { l.setVerticalAlignment(TextVAlignment::Bottom); }, false},
                      ChangeCase{"OtherText", [](Label& l) { l.setString("Tiền thưởng!"); }, true},
                      ChangeCase{"TextColour",
                                 [](Label& l) {
                                     l.setTextColor({255, 255, 0, 255});
                                 },
                                 true},
                      ChangeCase{"FontSize", [](Label& l) { l.setFontSize(30); }, true},
                      ChangeCase{"Width",
                                 [](Label& l) {
                                     l.setDimensions({100, 0});
                                 },
                                 true},
                      ChangeCase{"HorizontallyAligned",
                                 [](Label& l) { l.setHorizontalAlignment(TextHAlignment::Right); }, true}),
    [](const auto& info) { return info.param.name; });

// As with a missing picture, the caller gets a real node of zero size, and drawing it leaves the
// frame dark.
TEST_F(LabelDrawing, MissingFontGivesAnEmptyLabel) {
    auto label = Label::createWithTTF("Tài Xỉu", "fonts/none.ttf", kSize);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
    scene->addChild(label);
    renderer->drawFrame();
    EXPECT_EQ(litPixels().count, 0);
}

}  // namespace
}  // namespace engine
