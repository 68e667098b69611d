#include "devserver/CaptchaImage.h"

#include <array>
#include <vector>

#include "devserver/PngWriter.h"

namespace devserver {

namespace {

// 5 x 7 glyphs of the digits, one row per byte, bit 4 leftmost.
constexpr std::array<std::array<uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

}  // namespace

std::string CaptchaImage::png(const std::string& code, std::mt19937_64& random) {
    std::vector<std::array<uint8_t, 3>> pixels(kWidth * kHeight);
    std::uniform_int_distribution<int> light(200, 255);
    for (auto& pixel : pixels)
        pixel = {static_cast<uint8_t>(light(random)), static_cast<uint8_t>(light(random)),
                 static_cast<uint8_t>(light(random))};
    std::uniform_int_distribution<int> jitter(-3, 3);
    std::uniform_int_distribution<int> dark(0, 90);
    for (size_t i = 0; i < code.size() && i < 4; ++i) {
        const int digit = code[i] - '0';
        if (digit < 0 || digit > 9) continue;
        const int left = 8 + static_cast<int>(i) * 27 + jitter(random);
        const int top = 5 + jitter(random);
        const std::array<uint8_t, 3> ink = {static_cast<uint8_t>(dark(random)),
                                            static_cast<uint8_t>(dark(random)),
                                            static_cast<uint8_t>(dark(random))};
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column) {
                if (!(kDigits[digit][row] & (0x10 >> column))) continue;
                // Each glyph dot is a 4 x 4 block: legible at the client's 131 x 60 stretch.
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) {
                        const int x = left + column * 4 + dx, y = top + row * 4 + dy;
                        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[y * kWidth + x] = ink;
                    }
            }
    }
    std::uniform_int_distribution<int> anyX(0, kWidth - 1), anyY(0, kHeight - 1);
    for (int speck = 0; speck < 120; ++speck) {
        // One draw after the other: operands are evaluated in no set order, which compilers choose
        // differently, and the same seed must draw the same picture whichever built the server.
        const auto shade = static_cast<uint8_t>(dark(random));
        const int y = anyY(random);
        const int x = anyX(random);
        pixels[y * kWidth + x] = {shade, 80, 80};
    }

    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 3);
    for (const auto& pixel : pixels)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return encodePng(kWidth, kHeight, 3, bytes);
}

}  // namespace devserver
