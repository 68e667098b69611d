// A TrueType face at one pixel size, shared by every label that uses it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font {
    struct Key {
        explicit Key() = default;
    };

public:
    struct Native;  // the SDL_ttf side, in Font.cpp

    // The face of a font file named as the code names it ("fonts/UTM Bebas.ttf"), at a size in
    // pixels, cached by file and size. Null when the file cannot be opened (logged).
    static std::shared_ptr<Font> get(const std::string& file, int pixelSize);

    // Only get() can make the key.
    Font(Key, std::unique_ptr<Native> native);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // From one baseline to the next.
    int getLineSkip() const;
    // Of one rendered line, from the highest ascender to the lowest descender.
    int getLineHeight() const;
    // In pixels, of one line of UTF-8 text.
    int measureWidth(std::string_view text) const;
    // The bytes of the longest start of `text` that fits in `width` pixels, in whole characters.
    size_t fittingBytes(std::string_view text, int width) const;

    // The coverage (0 to 255) of each pixel of one line of text, rows from the top.
    struct Coverage {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> alpha;
    };
    // Empty for empty text or text the face cannot render (logged).
    Coverage renderLine(std::string_view text) const;

private:
    std::unique_ptr<Native> m_native;
};

}  // namespace engine
