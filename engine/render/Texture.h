// An image in memory, decoded once and shared (std::shared_ptr) by every sprite that shows it.
// Main thread only. The pixels stay with the texture, so any renderer can draw it, also one
// created after it was loaded; each renderer makes its own copy on first use (a software renderer's
// copy is then the only one: the texture shows its pixels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Texture {
    struct Key {
        explicit Key() = default;
    };

public:
    struct Native;  // the SDL side, defined in engine/render/SdlInternal.h

    // Decodes a PNG or JPEG file named as the code names it (through Assets). Null when the
    // file is missing or is not such an image (logged).
    static std::shared_ptr<Texture> createFromFile(const std::string& name);
    // Decodes PNG or JPEG bytes (a captcha, an avatar); `what` names them in the log. Null for
    // any other bytes (logged), and for images larger than kMaxSide on a side.
    static std::shared_ptr<Texture> createFromImageBytes(std::string_view bytes, const std::string& what);
    // Straight 8-bit RGBA pixels, rows from the top. Null when the sizes do not agree.
    static std::shared_ptr<Texture> createFromRgba(int width, int height, std::span<const uint8_t> rgba);

    static constexpr int kMaxSide = 8192;

    // The size that PNG or JPEG bytes declare, read from their header without decoding them;
    // zero for other bytes and for sizes that the create functions refuse.
    static Size imageSizeOf(std::string_view bytes);

    // The pixel bytes held by all live textures, with the renderers' copies that are not shared
    // with them: what the pictures cost in memory.
    static size_t pixelBytes();

    // Decoding ahead, for start-up: the image files named are read and decoded on `threads` worker
    // threads from now on, while the main thread goes on; createFromFile then takes a file's pixels
    // from them (waiting for one being decoded, decoding one not yet started itself). Names that
    // are not plain asset names (absolute, or with a ".." part) are left out. endPrefetch() stops
    // the workers and drops the pixels nobody asked for. Main thread only.
    static void prefetch(const std::vector<std::string>& names, int threads);
    static void endPrefetch();
    // While on, the names of the image files createFromFile decodes are noted, in order, once each:
    // what a screen needs, for prefetch() at the next start. Off hands them over and forgets them.
    static void noteLoads(bool on);
    static std::vector<std::string> notedLoads();

    // Only the create functions can make the key.
    Texture(Key, std::unique_ptr<Native> native);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    // One texture pixel is one design point.
    Size getContentSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    // Whether any pixel is less than opaque; opaque images are copied without blending.
    bool hasTransparency() const { return m_transparent; }
    // The pixel at (x, y), from the top-left corner; transparent black outside the image.
    Color4B getPixel(int x, int y) const;

    // The SDL side, for the renderer's own files.
    Native& native() const { return *m_native; }

private:
    std::unique_ptr<Native> m_native;
    int m_width = 0;
    int m_height = 0;
    bool m_transparent = false;
};

}  // namespace engine
