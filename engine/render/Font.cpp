/*
 * Opens TrueType faces through SDL_ttf and answers what laying out and drawing text needs: line
 * metrics, text widths, how much text fits a width, and the coverage of each pixel. Font::get
 * starts the library when it first has a face to open, then keeps each opened face in a cache, so
 * the same path and size give the same object. The measuring and rendering methods work on the
 * face that Native owns and closes; when SDL_ttf fails they give zero or an empty result.
 */
#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include <map>
#include <utility>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/SdlInternal.h"

namespace engine {

struct Font::Native {
    TTF_Font* face = nullptr;

    explicit Native(TTF_Font* opened) : face(opened) {}
    ~Native() { TTF_CloseFont(face); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
};

namespace {

bool initFontLibrary() {
    // The static runs TTF_Init once and remembers a failure too, so later calls neither try nor
    // log again.
    static const bool ready = [] {
        if (TTF_Init() == 0) return true;
        log("Font: SDL_ttf cannot start: %s", TTF_GetError());
        return false;
    }();
    return ready;
}

// The byte length of the first `characters` UTF-8 characters of `text`.
size_t utf8Prefix(std::string_view text, int characters) {
    size_t at = 0;
    // A character is its first byte plus the 10xxxxxx bytes after it: two characters of "né!" (6E
    // C3 A9 21) give 3 bytes.
    for (int counted = 0; at < text.size() && counted < characters; ++counted) {
        ++at;
        while (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

}  // namespace

std::shared_ptr<Font> Font::get(const std::string& file, int pixelSize) {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> cache;
    if (pixelSize <= 0) {
        log("Font \"%s\": size %d is not a size", file.c_str(), pixelSize);
        return nullptr;
    }
    const std::string path = Assets::path(file);
    // Only opened faces are stored under this key, so a file that failed is tried again on the
    // next call.
    const auto key = std::make_pair(path, pixelSize);
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    if (!initFontLibrary()) return nullptr;
    TTF_Font* face = TTF_OpenFont(path.c_str(), pixelSize);
    if (!face) {
        log("Font: cannot open \"%s\" (%s): %s", file.c_str(), path.c_str(), TTF_GetError());
        return nullptr;
    }
    auto font = std::make_shared<Font>(Key{}, std::make_unique<Native>(face));
    cache.emplace(key, font);
    return font;
}

Font::Font(Key, std::unique_ptr<Native> native) : m_native(std::move(native)) {}

Font::~Font() = default;

int Font::getLineSkip() const {
    return TTF_FontLineSkip(m_native->face);
}

int Font::getLineHeight() const {
    return TTF_FontHeight(m_native->face);
}

int Font::measureWidth(std::string_view text) const {
    if (text.empty()) return 0;
    int width = 0;
    int height = 0;
    // A view need not end in a zero byte, which the SDL_ttf call relies on.
    const std::string line(text);
    if (TTF_SizeUTF8(m_native->face, line.c_str(), &width, &height) != 0) return 0;
    return width;
}

size_t Font::fittingBytes(std::string_view text, int width) const {
    if (text.empty() || width <= 0) return 0;
    const std::string line(text);
    int extent = 0;
    int characters = 0;
    if (TTF_MeasureUTF8(m_native->face, line.c_str(), width, &extent, &characters) != 0) return 0;
    // SDL_ttf counts characters here, while the caller cuts the text by bytes.
    return utf8Prefix(text, characters);
}

Font::Coverage Font::renderLine(std::string_view text) const {
    if (text.empty()) return {};
    const std::string line(text);
    sdl::SurfacePtr rendered(
        TTF_RenderUTF8_Blended(m_native->face, line.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!rendered) {
        log("Font: cannot render \"%s\": %s", line.c_str(), TTF_GetError());
        return {};
    }
    // Blended text comes as ARGB whatever the version; converting is a no-op then, and safe if not.
    sdl::SurfacePtr pixels(SDL_ConvertSurfaceFormat(rendered.get(), sdl::kPixelFormat, 0));
    if (!pixels) return {};
    Coverage coverage{pixels->w, pixels->h, {}};
    // Packed without row padding: pixel (x, y) is at y * width + x.
    coverage.alpha.resize(static_cast<size_t>(pixels->w) * static_cast<size_t>(pixels->h));
    for (int y = 0; y < pixels->h; ++y) {
        const Uint32* row = sdl::pixelRow(*pixels, y);
        for (int x = 0; x < pixels->w; ++x)
            coverage.alpha[static_cast<size_t>(y) * static_cast<size_t>(pixels->w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(row[x] >> 24);
    }
    return coverage;
}

}  // namespace engine
