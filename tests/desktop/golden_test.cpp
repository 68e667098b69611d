// The reference pictures' comparison, masks, difference picture and PNG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/desktop/Golden.h"

namespace {

using golden::Picture;

// An opaque picture of one colour, four bytes to a pixel, row after row from the top.
Picture filled(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    Picture p{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        p.rgba.insert(p.rgba.end(), {r, g, b, 255});
    return p;
}

// Channels 0 to 3 are red, green, blue and alpha. In a picture 8 wide, red of pixel (3, 2) is byte
// (2 * 8 + 3) * 4 = 76. The sum is cut to a byte, so a delta that leaves 0 to 255 wraps round.
void setPixel(Picture& p, int x, int y, int channel, int delta) {
    auto& value = p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4 + size_t(channel)];
    value = uint8_t(int(value) + delta);
}

// The process id keeps test processes running side by side from using each other's files.
std::filesystem::path scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("vantor-golden-" + std::to_string(::getpid()) + "-" + name);
}

// One channel of one pixel changed by delta, and how many pixels the comparison should then count.
struct ChangeCase {
    const char* what;
    int x, y, channel, delta;
    golden::Mask mask;
    size_t differing;
};

// The tolerance itself still passes and one more counts, upwards or downwards. The mask {2, 1, 2,
// 2} is x, y, width and height: it covers columns 2 and 3 of rows 1 and 2, so (3, 2) is hidden and
// (4, 2) is the first pixel outside.
TEST(GoldenCompare, CountsThePixelsBeyondTheToleranceOutsideTheMask) {
    const ChangeCase cases[] = {
        {"unchanged", 0, 0, 0, 0, {}, 0},
        {"red within the tolerance", 3, 2, 0, golden::kTolerance, {}, 0},
        {"red past it", 3, 2, 0, golden::kTolerance + 1, {}, 1},
        {"blue past it, downwards", 7, 5, 2, -(golden::kTolerance + 1), {}, 1},
        {"alpha is not compared", 3, 2, 3, -100, {}, 0},
        {"inside the mask", 3, 2, 1, 50, {{2, 1, 2, 2}}, 0},
        {"just outside the mask", 4, 2, 1, 50, {{2, 1, 2, 2}}, 1},
    };
    for (const auto& c : cases) {
        const Picture reference = filled(8, 6, 100, 100, 100);
        Picture shot = reference;
        setPixel(shot, c.x, c.y, c.channel, c.delta);
        const auto result = golden::compare(reference, shot, c.mask);
        EXPECT_EQ(result.differing, c.differing) << c.what;
        EXPECT_EQ(result.matches(), c.differing == 0) << c.what;
        // With a single changed pixel, the left and top of the differing area are that pixel's own
        // position.
        if (c.differing) {
            EXPECT_EQ(result.left, c.x) << c.what;
            EXPECT_EQ(result.top, c.y) << c.what;
            EXPECT_NE(result.describe().find("1 pixels differ"), std::string::npos) << result.describe();
        }
    }
    // Both pictures have 48 pixels and so equally long buffers; only comparing width and height
    // tells them apart.
    const auto sizes = golden::compare(filled(8, 6, 0, 0, 0), filled(6, 8, 0, 0, 0));
    EXPECT_FALSE(sizes.matches());
    EXPECT_EQ(sizes.describe(), "the sizes differ");
}

// An unchanged pixel is shown at a third of its brightness, so 90, 60, 30 becomes 30, 20, 10, and
// the red stands out.
TEST(GoldenCompare, TheDifferencePictureMarksTheChangedPixelsInRed) {
    const Picture reference = filled(4, 4, 90, 60, 30);
    Picture shot = reference;
    setPixel(shot, 1, 2, 1, 40);
    const Picture diff = golden::differencePicture(reference, shot);
    ASSERT_EQ(diff.rgba.size(), shot.rgba.size());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = &diff.rgba[(size_t(y) * 4 + size_t(x)) * 4];
            const std::vector<int> expected =
                x == 1 && y == 2 ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{30, 20, 10, 255};
            // The extra parentheses keep the commas in the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), expected) << x << "," << y;
        }
}

// The colour type byte of the PNG header: 2 RGB, 3 palette, 6 RGBA.
int colourType(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The signature takes 8 bytes, the chunk's length and type 8, width and height 8 and the bit
    // depth 1, which puts the colour type at offset 25.
    char header[26] = {};
    in.read(header, sizeof header);
    return header[25];
}

TEST(GoldenPng, WritesAPaletteWhenItFitsAndReadsBackTheSamePixels) {
    Picture few = filled(64, 32, 10, 20, 30);
    for (int x = 0; x < 64; ++x)
        setPixel(few, x, x % 32, 0, x * 3);  // 64 colours more
    Picture many = filled(64, 32, 0, 0, 0);
    // The index is spread over red and green, so pixel 300 gets 44 and 1. No two pixels are alike,
    // far more than the 256 colours a palette can hold.
    for (int i = 0; i < 64 * 32; ++i) {
        many.rgba[size_t(i) * 4] = uint8_t(i);
        many.rgba[size_t(i) * 4 + 1] = uint8_t(i >> 8);
    }
    // Alpha falls from 255 to 200 in one pixel, which neither RGB nor dropping the channel could
    // keep.
    Picture translucent = many;
    setPixel(translucent, 5, 5, 3, -55);
    struct Case {
        const char* what;
        Picture picture;
        int type;
    } cases[] = {{"65 colours", few, 3}, {"2048 colours", many, 2}, {"one pixel not opaque", translucent, 6}};
    for (const auto& c : cases) {
        const auto file = scratch("round-trip.png");
        std::string error;
        ASSERT_TRUE(golden::writePng(file.string(), c.picture, error)) << c.what << ": " << error;
        EXPECT_EQ(colourType(file), c.type) << c.what;
        Picture back;
        ASSERT_TRUE(golden::readPng(file.string(), back, error)) << c.what << ": " << error;
        EXPECT_EQ(back.width, c.picture.width);
        // Whatever type the file has, the picture in memory is RGBA again.
        EXPECT_EQ(back.rgba, c.picture.rgba) << c.what;
        std::filesystem::remove(file);
    }
}

TEST(GoldenPng, ACutShortFileIsAnErrorNotAPicture) {
    const auto file = scratch("cut.png");
    std::string error;
    ASSERT_TRUE(golden::writePng(file.string(), filled(300, 200, 1, 2, 3), error)) << error;
    // Half the file still begins with the PNG signature, so looking at the first bytes alone would
    // accept it.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    Picture back;
    EXPECT_FALSE(golden::readPng(file.string(), back, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    std::filesystem::remove(file);
}

// A line is x, y, width and height; blank lines and anything after # are skipped. Too few or too
// many numbers, a width of 0 and a word in place of a number are refused.
TEST(GoldenMask, ReadsRectanglesAndRefusesWhatIsNotOne) {
    struct Case {
        const char* text;
        bool ok;
        size_t rects;
    } cases[] = {
        {"# a comment\n\n575 170 130 60  # the countdown\n1 2 3 4\n", true, 2},
        {"575 170 130\n", false, 0},
        {"1 2 3 4 5\n", false, 0},
        {"1 2 0 4\n", false, 0},
        {"x 2 3 4\n", false, 0},
    };
    for (const auto& c : cases) {
        const auto file = scratch("shot.png.mask");
        // The unnamed stream is destroyed at the end of the statement, so the text is on disk
        // before it is read.
        std::ofstream(file) << c.text;
        golden::Mask mask;
        std::string error;
        EXPECT_EQ(golden::readMask(file.string(), mask, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(mask.size(), c.rects);
            EXPECT_EQ(mask[0].x, 575);
            EXPECT_EQ(mask[0].height, 60);
        } else {
            // The message gives the number of the bad line, which is the first in each refused
            // text.
            EXPECT_NE(error.find(":1: "), std::string::npos) << error;
        }
        std::filesystem::remove(file);
    }
}

}  // namespace
