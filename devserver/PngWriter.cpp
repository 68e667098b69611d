/*
 * Assembles a PNG file in memory from raw pixels. encodePng puts a filter byte before each row,
 * wraps the rows in a zlib stream of stored blocks and writes the signature and three chunks.
 * Multi-byte PNG fields and the zlib checksum go out high byte first through put32, while the
 * deflate block lengths are low byte first.
 */
#include "devserver/PngWriter.h"

#include <algorithm>

namespace devserver {

namespace {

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

// The length counts the data alone, but the checksum covers the type letters as well; that is why
// body joins the two.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string zlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t offset = 0;
    // A do-while, so that empty input still yields the final block a deflate stream must end with.
    do {
        // A stored block's length field has 16 bits. 70000 bytes become blocks of 65535 and 4465,
        // the second marked last.
        const size_t length = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        // The length's complement follows it, as the format demands; decoders compare the two.
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out.append(raw, offset, length);
        offset += length;
    } while (offset < raw.size());
    // Adler-32 of the unpacked bytes. A single byte 97 gives a = 98 and b = 98, so 0x00620062.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    std::string raw;
    // One more byte per row for the filter: two RGB pixels take 7 bytes.
    raw.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        // Reads height * rowBytes bytes without checking; pixels must hold that many.
        raw.append(reinterpret_cast<const char*>(pixels.data()) + y * rowBytes, rowBytes);
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.push_back(8);                       // bit depth
    header.push_back(channels == 4 ? 6 : 2);   // colour type: RGBA or RGB
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x00\x00\x00", 3);  // deflate, adaptive filters, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", "");
    return png;
}

}  // namespace devserver
