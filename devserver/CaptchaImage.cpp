#include "devserver/CaptchaImage.h"

#include <array>
#include <vector>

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

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void put32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks: small pictures need no compression.
std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t offset = 0;
    do {
        const size_t length = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out.append(raw, offset, length);
        offset += length;
    } while (offset < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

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
    for (int speck = 0; speck < 120; ++speck)
        pixels[anyY(random) * kWidth + anyX(random)] = {static_cast<uint8_t>(dark(random)), 80, 80};

    std::string raw;
    for (int y = 0; y < kHeight; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < kWidth; ++x)
            for (uint8_t channel : pixels[y * kWidth + x])
                raw.push_back(static_cast<char>(channel));
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, kWidth);
    put32(header, kHeight);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", "");
    return png;
}

}  // namespace devserver
