/*
 * Reads and writes the PNG reference pictures, compares a shot with its reference and paints where
 * the two differ. Pictures travel as packed RGBA bytes, so the functions can index pixels directly
 * by position times four. A typical check reads both files, makes the shot opaque, compares them
 * under an optional mask and, on a mismatch, writes either a new reference or a difference
 * picture. Failures of files or of libpng come back as false with a message in `error`, not as
 * exceptions.
 */
#include "tests/desktop/Golden.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

namespace golden {
namespace {

// Lets a unique_ptr close the stream on early returns. The deleter runs only for a non-null
// pointer, so a failed fopen is never passed to fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Packs a pixel as 0xRRGGBBAA; `index` counts pixels, not bytes. Opaque red (255, 0, 0, 255)
// becomes 0xFF0000FF. writePng unpacks palette colours by the same layout, so the two must change
// together.
uint32_t pixelAt(const Picture& picture, size_t index) {
    const uint8_t* p = &picture.rgba[index * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The colours in order of first appearance and each pixel's index, or nothing past 256 colours.
bool paletteOf(const Picture& picture, std::vector<uint32_t>& colours, std::vector<uint8_t>& indices) {
    std::unordered_map<uint32_t, uint8_t> index;
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    indices.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t colour = pixelAt(picture, i);
        auto found = index.find(colour);
        if (found == index.end()) {
            // A 257th distinct colour ends the search. The check also keeps the cast below
            // lossless, as the largest index stored is 255. After false, `indices` is only partly
            // filled and must not be used.
            if (colours.size() == 256) return false;
            found = index.emplace(colour, uint8_t(colours.size())).first;
            colours.push_back(colour);
        }
        indices[i] = found->second;
    }
    return true;
}

}  // namespace

bool readPng(const std::string& path, Picture& out, std::string& error) {
    png_image image{};
    // libpng's simplified API requires the version to be set, and the rest of the struct zeroed,
    // before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    // The format must be chosen before PNG_IMAGE_SIZE, which works out the buffer size from it:
    // four bytes a pixel here, whatever the file holds.
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means rows packed without padding, the layout Picture promises. The null
    // background is enough because alpha is kept rather than blended away.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

void makeOpaque(Picture& picture) {
    // Alpha is the fourth byte of each pixel, hence the start at 3; the colour bytes stay as they
    // are.
    for (size_t i = 3; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = 255;
}

namespace {

// What libpng is handed: the rows in the file's own layout, and the palette when there is one.
struct Encoding {
    int width = 0, height = 0, type = 0;
    // These point into writePng's pixel buffer, which must stay alive and unresized until encode
    // returns.
    std::vector<png_bytep> rows;
    std::vector<png_color> entries;
    std::vector<png_byte> alphas;  // of the palette's entries, when one is not opaque
};

// The libpng part alone, so that nothing changes between its setjmp and a longjmp but libpng's own.
bool encode(FILE* file, const Encoding& e) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failed allocations, since `info` is also null when `png` is.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here, where setjmp then returns non-zero. Any call
    // that may fail has to come after this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    // A palette compresses best unfiltered; true colour with the filter chosen row by row.
    png_set_filter(png, 0, e.type == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_IHDR(png, info, png_uint_32(e.width), png_uint_32(e.height), 8, e.type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette is set before its transparency, because tRNS entries refer to PLTE entries by
    // position.
    if (!e.entries.empty()) png_set_PLTE(png, info, e.entries.data(), int(e.entries.size()));
    if (!e.alphas.empty()) png_set_tRNS(png, info, e.alphas.data(), int(e.alphas.size()), nullptr);
    png_set_rows(png, info, const_cast<png_bytepp>(e.rows.data()));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const Picture& picture, std::string& error) {
    // Opening with "wb" empties an existing file at once, so a later failure cannot leave the old
    // picture in place.
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = path + ": cannot write";
        return false;
    }
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;
    const bool palette = paletteOf(picture, colours, indices);
    bool opaque = true;
    for (size_t i = 0; i < pixels && opaque; ++i)
        opaque = picture.rgba[i * 4 + 3] == 255;
    // One byte a pixel for palette indices, three for opaque true colour, four when alpha matters.
    // A 1280 x 720 opaque picture of more than 256 colours thus takes 2,764,800 bytes before
    // compression.
    const int channels = palette ? 1 : opaque ? 3 : 4;
    std::vector<uint8_t> bytes(pixels * size_t(channels));
    for (size_t i = 0; i < pixels; ++i) {
        if (palette)
            bytes[i] = indices[i];
        else
            std::copy_n(&picture.rgba[i * 4], channels, &bytes[i * size_t(channels)]);
    }
    Encoding encoding;
    encoding.width = picture.width;
    encoding.height = picture.height;
    encoding.type = palette ? PNG_COLOR_TYPE_PALETTE : opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    for (int y = 0; y < picture.height; ++y)
        encoding.rows.push_back(&bytes[size_t(y) * size_t(picture.width) * size_t(channels)]);
    if (palette) {
        // Entries keep the order in which paletteOf numbered the colours, so the indices already
        // in `bytes` stay right. The alphas below follow the same order.
        for (uint32_t c : colours)
            encoding.entries.push_back({png_byte(c >> 24), png_byte(c >> 16), png_byte(c >> 8)});
        if (!opaque)
            for (uint32_t c : colours)
                encoding.alphas.push_back(png_byte(c));
    }
    // A full disk shows only at the end: a reference cut short must not pass for written.
    if (!encode(file.get(), encoding) || std::fflush(file.get()) != 0 || std::ferror(file.get()) ||
        std::fclose(file.release()) != 0) {
        // The conditions above stop at the first failure. If that comes before fclose, `file`
        // still owns the stream and closes it on return; release() gives it up so that it is not
        // closed twice.
        error = path + ": cannot write it (libpng failed, or the disk is full)";
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::string Comparison::describe() const {
    // Checked first, because after a size mismatch the other fields hold only their defaults.
    if (!sameSize) return "the sizes differ";
    if (differing == 0) return "the same within " + std::to_string(kTolerance) + " levels";
    return std::to_string(differing) + " pixels differ by more than " + std::to_string(kTolerance) +
           " levels (at most " + std::to_string(worst) + "), inside x " + std::to_string(left) + ".." +
           std::to_string(right) + ", y " + std::to_string(top) + ".." + std::to_string(bottom) +
           " from the top left";
}

// Rectangles are appended to `out`, which is not cleared; those read before a bad line remain
// there when this returns false.
bool readMask(const std::string& path, Mask& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Without a "#", find gives npos and the whole line is kept. "10 20 300 40 # clock" leaves
        // the four numbers.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::istringstream fields(line);
        Rect rect;
        std::string extra;
        // Exactly four integers are accepted: "10 20 300" fails the first read, and "10 20 300 40
        // 5" is caught by the fifth field. Width and height must be positive, while x and y may be
        // negative.
        if (!(fields >> rect.x >> rect.y >> rect.width >> rect.height) || (fields >> extra) ||
            rect.width <= 0 || rect.height <= 0) {
            error = path + ":" + std::to_string(number) + ": not X Y WIDTH HEIGHT";
            return false;
        }
        out.push_back(rect);
    }
    return true;
}

Comparison compare(const Picture& reference, const Picture& shot, const Mask& mask, int tolerance) {
    Comparison result;
    // The byte counts are compared too, because the loop below uses one offset for both buffers.
    result.sameSize = reference.width == shot.width && reference.height == shot.height &&
                      reference.rgba.size() == shot.rgba.size();
    if (!result.sameSize) return result;
    // The common case, and a quick one in the tests' unoptimised builds: the very same bytes.
    if (reference.rgba == shot.rgba) return result;
    // The box starts inside out, with left and top past the far edges and right and bottom at -1,
    // so the first differing pixel sets all four sides. Pixels (10, 5) and (40, 2) give x 10..40,
    // y 2..5.
    result.left = shot.width;
    result.top = shot.height;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            // The far edges are exclusive: x 10 with width 5 covers columns 10 to 14.
            const bool masked = std::any_of(mask.begin(), mask.end(), [&](const Rect& r) {
                return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            });
            if (masked) continue;
            const size_t at = (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
            int pixelWorst = 0;
            for (int c = 0; c < 3; ++c)
                pixelWorst = std::max(pixelWorst, std::abs(int(reference.rgba[at + size_t(c)]) -
                                                           int(shot.rgba[at + size_t(c)])));
            // Updated before the tolerance test, so `worst` can be above zero in a comparison that
            // matches. With a tolerance of 2, a difference of 2 passes and one of 3 is counted.
            result.worst = std::max(result.worst, pixelWorst);
            if (pixelWorst <= tolerance) continue;
            ++result.differing;
            result.left = std::min(result.left, x);
            result.right = std::max(result.right, x);
            result.top = std::min(result.top, y);
            result.bottom = std::max(result.bottom, y);
        }
    }
    // Returns the box to its empty defaults when nothing went beyond the tolerance.
    if (result.differing == 0) result.left = result.top = 0;
    return result;
}

Picture differencePicture(const Picture& reference, const Picture& shot, int tolerance) {
    Picture out = shot;
    const bool sameSize = reference.width == shot.width && reference.height == shot.height;
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        // With different sizes every pixel counts as differing, and the loop below is then
        // skipped, so `reference` is not read at offsets it may not have.
        bool differs = !sameSize;
        for (size_t c = 0; c < 3 && !differs; ++c)
            differs = std::abs(int(reference.rgba[i + c]) - int(shot.rgba[i + c])) > tolerance;
        if (differs) {
            out.rgba[i] = 255;
            out.rgba[i + 1] = out.rgba[i + 2] = 0;
        } else {
            for (size_t c = 0; c < 3; ++c)
                out.rgba[i + c] = uint8_t(out.rgba[i + c] / 3);
        }
        out.rgba[i + 3] = 255;
    }
    return out;
}

}  // namespace golden
