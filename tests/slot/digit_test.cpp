/*
 * Tests the digit label, which turns a number or a text into a row of sprites cut from an image
 * strip and centred on the label's position. The fixture points the asset root at the built
 * strips, and glyphsOf() reduces a label's child sprites to plain values for the tables of cases
 * to compare. One table covers which part of the strip a character takes, another the thousands
 * separators and the total width. The remaining tests cover replaced text, the place in the scene,
 * alpha and a strip that does not exist.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/render/Sprite.h"
#include "slot/Digit.h"
#include "support/SceneTest.h"

namespace {

// Digit strips as the build generates them: "atlast3.png" has cells of 36 x 52, "atlast1.png" of
// 56 x 80.
class DigitTest : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::Assets::setRoot(std::string(VANTOR_BUILD_DIR) + "/assets");
    }
    // The asset root is set through a static call and would outlast the test, so it is put back
    // here.
    void TearDown() override {
        SceneTest::TearDown();
        engine::Assets::setRoot("");
    }
};

// One character sprite: where it stands in the label and which part of the strip it shows.
struct Glyph {
    float x;
    float stripX;
    float width;
    // Compares the floats exactly. That works because the expected positions and widths are whole
    // numbers, half cells included (18 and 28).
    friend bool operator==(const Glyph&, const Glyph&) = default;
    // GoogleTest finds this by argument-dependent lookup and prints a mismatch as fields instead
    // of raw bytes.
    friend void PrintTo(const Glyph& g, std::ostream* os) {
        *os << "{x " << g.x << ", strip x " << g.stripX << ", width " << g.width << "}";
    }
};

// Keeps the order of the children, which the cases rely on being the order of the characters.
std::vector<Glyph> glyphsOf(const Digit& digit) {
    std::vector<Glyph> glyphs;
    for (const auto& child : digit.getChildren()) {
        auto sprite = std::dynamic_pointer_cast<engine::Sprite>(child);
        if (!sprite) continue;
        const engine::Rect rect = sprite->getTextureRect();
        glyphs.push_back({sprite->getPosition().x, rect.origin.x, rect.size.width});
    }
    return glyphs;
}

// Ten digits and one last cell, shared by the dot and the colon: the small strip is 11 x 36 = 396
// wide, the big one 11 x 56 = 616.
TEST_F(DigitTest, CellsAreAnEleventhOfTheStrip) {
    auto big = Digit::createWithFile("atlast1.png");
    auto small = Digit::createWithFile("atlast3.png");
    EXPECT_EQ(big->getCellWidth(), 56);
    EXPECT_EQ(big->getCellHeight(), 80);
    EXPECT_EQ(small->getCellWidth(), 36);
    EXPECT_EQ(small->getCellHeight(), 52);
}

// `input` is ignored when `value` is set; `shown` is the text expected back from getString(), and
// `glyphs` lists one entry per character, from left to right.
struct GlyphCase {
    std::string name;
    std::string file;
    std::optional<int64_t> value;  // set with setValue, else `input` with setString
    std::string input;
    std::string shown;
    std::vector<Glyph> glyphs;
    friend void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }
};

class DigitGlyphs : public DigitTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(DigitGlyphs, LaysTheCharactersOutCentredOnThePosition) {
    const GlyphCase& c = GetParam();
    auto digit = Digit::createWithFile(c.file);
    // Asks whether a value is present, not whether it is non-zero: the case "Zero" holds 0 and
    // still goes through setValue().
    if (c.value)
        digit->setValue(*c.value);
    else
        digit->setString(c.input);

    EXPECT_EQ(digit->getString(), c.shown);
    if (c.value) {
        EXPECT_EQ(digit->getValue(), *c.value);
    }
    EXPECT_EQ(glyphsOf(*digit), c.glyphs);
    const float cellHeight = static_cast<float>(digit->getCellHeight());
    for (const auto& child : digit->getChildren()) {
        // The cast to a reference throws on a child that is not a sprite, so a stray child that
        // glyphsOf() would skip fails the test here.
        auto& sprite = dynamic_cast<engine::Sprite&>(*child);
        // Each sprite takes the full height of the strip, even the blank sign, whose rectangle has
        // no width.
        EXPECT_EQ(sprite.getTextureRect().origin.y, 0);
        EXPECT_EQ(sprite.getTextureRect().size.height, cellHeight);
        // Left edge on its x, vertical middle on the label's.
        EXPECT_EQ(sprite.getAnchorPoint(), (engine::Vec2{0.0f, 0.5f}));
        EXPECT_EQ(sprite.getPosition().y, 0);
    }
}

// "1.000" on the small strip is 4 x 36 + 18 = 162 wide and so starts at -81. A digit's strip x is
// the digit times the cell width (9 x 36 = 324). The dot is the left half of the last cell, from
// 10 x 36 = 360, the colon the right half, from 378. "-1.500" is 198 wide: the sign at -99 draws
// nothing, yet the 1 follows a whole cell later, at -63.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitGlyphs,
    ::testing::Values(
        GlyphCase{"Zero", "atlast3.png", 0, "", "0", {{-18, 0, 36}}},
        GlyphCase{"ThreeDigitsNoSeparator",
                  "atlast3.png",
                  999,
                  "",
                  "999",
                  {{-54, 324, 36}, {-18, 324, 36}, {18, 324, 36}}},
        // 4.5 cells wide; the first digit starts 2.25 cells left of the position.
        GlyphCase{"OneThousand",
                  "atlast3.png",
                  1000,
                  "",
                  "1.000",
                  {{-81, 36, 36}, {-45, 360, 18}, {-27, 0, 36}, {9, 0, 36}, {45, 0, 36}}},
        GlyphCase{"OneThousandBigStrip",
                  "atlast1.png",
                  1000,
                  "",
                  "1.000",
                  {{-126, 56, 56}, {-70, 560, 28}, {-42, 0, 56}, {14, 0, 56}, {70, 0, 56}}},
        // The strip has no minus: the sign keeps one cell of room and draws nothing.
        GlyphCase{"NegativeSignIsABlankCell",
                  "atlast3.png",
                  -1500,
                  "",
                  "-1.500",
                  {{-99, 0, 0}, {-63, 36, 36}, {-27, 360, 18}, {-9, 180, 36}, {27, 0, 36}, {63, 0, 36}}},
        GlyphCase{"ColonIsTheRightHalfOfTheLastCell",
                  "atlast3.png",
                  std::nullopt,
                  "12:30",
                  "12:30",
                  {{-81, 36, 36}, {-45, 72, 36}, {-9, 378, 18}, {9, 108, 36}, {45, 0, 36}}},
        GlyphCase{"AboveColonReusesThePreviousCell",
                  "atlast3.png",
                  std::nullopt,
                  "7A",
                  "7A",
                  {{-36, 252, 36}, {0, 252, 36}}},
        GlyphCase{"AboveColonFirstTakesCellZero",
                  "atlast3.png",
                  std::nullopt,
                  "Z4",
                  "Z4",
                  {{-36, 0, 36}, {0, 144, 36}}},
        GlyphCase{"Empty", "atlast3.png", std::nullopt, "", "", {}}),
    [](const auto& info) { return info.param.name; });

struct GroupingCase {
    std::string name;
    int64_t value;
    std::string separator;
    std::string shown;
    float cells;  // width of the text in cells
    friend void PrintTo(const GroupingCase& c, std::ostream* os) { *os << c.name; }
};

class DigitGrouping : public DigitTest, public ::testing::WithParamInterface<GroupingCase> {};

TEST_P(DigitGrouping, GroupsThousandsAndCentresTheWholeText) {
    const GroupingCase& c = GetParam();
    auto digit = Digit::createWithFile("atlast1.png");
    digit->setValueWithSeparator(c.value, c.separator);

    EXPECT_EQ(digit->getString(), c.shown);
    EXPECT_EQ(digit->getValue(), c.value);
    const auto glyphs = glyphsOf(*digit);
    // Fatal, because front(), back() and the loop below need one sprite per character. The minus
    // counts too: it has a sprite of no width.
    ASSERT_EQ(glyphs.size(), c.shown.size());
    // 56 is the cell width of "atlast1.png"; 8 cells give 8 x 56 / 2 = 224.
    const float halfWidth = c.cells * 56 / 2;
    EXPECT_FLOAT_EQ(glyphs.front().x, -halfWidth);
    // Each character starts where the one before it ends, and the last ends as far right of the
    // position as the first starts left of it.
    for (size_t i = 1; i < glyphs.size(); ++i) {
        // The sign's own width is 0, so its advance of one cell has to be given here.
        const float advance = c.shown[i - 1] == '-' ? 56 : glyphs[i - 1].width;
        EXPECT_FLOAT_EQ(glyphs[i].x, glyphs[i - 1].x + advance) << "character " << i;
    }
    EXPECT_FLOAT_EQ(glyphs.back().x + glyphs.back().width, halfWidth);
}

// A separator is half a cell wide: "1.234.567" is 7 + 2 x 0.5 = 8 cells, and the largest value 19
// + 6 x 0.5 = 22. The smallest adds a cell for the sign; it has no positive counterpart in
// int64_t, so code that negated it before formatting would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, DigitGrouping,
                         ::testing::Values(GroupingCase{"Five", 5, ".", "5", 1},
                                           GroupingCase{"HundredThousand", 100000, ".", "100.000", 6.5f},
                                           GroupingCase{"Millions", 1234567, ".", "1.234.567", 8},
                                           GroupingCase{"Largest", std::numeric_limits<int64_t>::max(), ".",
                                                        "9.223.372.036.854.775.807", 22},
                                           GroupingCase{"Smallest", std::numeric_limits<int64_t>::min(), ".",
                                                        "-9.223.372.036.854.775.808", 23},
                                           GroupingCase{"ColonSeparator", 1234567, ":", "1:234:567", 8},
                                           GroupingCase{"NoSeparator", 1234567, "", "1234567", 7}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DigitTest, TheTextSitsOnThePositionInTheScene) {
    auto digit = Digit::createWithFile("atlast3.png");
    digit->setPosition({640, 140});
    scene->addChild(digit);
    digit->setValue(1000);

    auto& first = *digit->getChildren().front();
    auto& last = *digit->getChildren().back();
    // The origin of the first character's own space is its bottom left corner. The text is 162 x
    // 52, so its corners lie 81 and 26 away from the label's position.
    const engine::Vec2 bottomLeft = first.convertToWorldSpace({0, 0});
    const engine::Vec2 topRight =
        last.convertToWorldSpace({last.getContentSize().width, last.getContentSize().height});
    EXPECT_EQ(bottomLeft, (engine::Vec2{640 - 81, 140 - 26}));
    EXPECT_EQ(topRight, (engine::Vec2{640 + 81, 140 + 26}));
}

TEST_F(DigitTest, NewTextReplacesTheOldCharacters) {
    auto digit = Digit::createWithFile("atlast3.png");
    digit->setValue(999);
    // 999 + 1 adds a digit and a separator. Had the old sprites stayed, there would be 3 + 5 = 8
    // children instead of 5.
    digit->addValue(1);
    EXPECT_EQ(digit->getValue(), 1000);
    EXPECT_EQ(digit->getString(), "1.000");
    EXPECT_EQ(digit->getChildren().size(), 5u);

    // The way back down: 1000 - 995 = 5 leaves one sprite, cut from 5 x 36 = 180.
    digit->addValue(-995);
    EXPECT_EQ(digit->getValue(), 5);
    EXPECT_EQ(glyphsOf(*digit), (std::vector<Glyph>{{-18, 180, 36}}));
}

TEST_F(DigitTest, AlphaReachesEveryCharacter) {
    auto digit = Digit::createWithFile("atlast3.png");
    digit->setValue(12345);
    digit->setAlpha(100);
    // "12.345" has six characters. Fatal, since the loop below would pass on a label without
    // children.
    ASSERT_EQ(digit->getChildren().size(), 6u);
    for (const auto& child : digit->getChildren())
        EXPECT_EQ(child->getOpacity(), 100);
}

// A strip that cannot be loaded still yields a label, not null, so callers can go on setting and
// reading its value.
TEST_F(DigitTest, AMissingStripShowsNothingButKeepsTheValue) {
    auto digit = Digit::createWithFile("no-such-strip.png");
    ASSERT_NE(digit, nullptr);
    digit->setValue(1000);
    EXPECT_EQ(digit->getValue(), 1000);
    EXPECT_EQ(digit->getString(), "1.000");
    EXPECT_TRUE(digit->getChildren().empty());
}

}  // namespace
