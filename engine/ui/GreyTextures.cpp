/*
 * Turns a rectangle of a texture into a grey texture and remembers the result, so that a widget
 * drawn dimmed frame after frame runs the pixel loop once. The map is keyed by texture address and
 * rounded rectangle. An address alone does not identify a texture, so an entry also holds a weak
 * reference, which a lookup compares before using the entry.
 */
#include "engine/ui/GreyTextures.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace engine::ui {
namespace {

struct Key {
    const Texture* texture;
    int x, y, w, h;
    auto operator<=>(const Key&) const = default;
};

struct Entry {
    std::weak_ptr<Texture> source;  // an address may be reused once the texture is gone
    std::shared_ptr<Texture> grey;
};

std::map<Key, Entry>& cache() {
    static std::map<Key, Entry> entries;
    return entries;
}

// The weights add up to 1, so white stays 255 and the luma fits a byte; pure red gives 0.299 * 255
// = 76.245, stored as 76.
std::shared_ptr<Texture> makeGrey(const Texture& texture, int x0, int y0, int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    size_t at = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const Color4B pixel = texture.getPixel(x, y);
            // Rec. 601 luma, as the eye weighs the channels.
            const auto luma =
                static_cast<uint8_t>(std::lround(0.299 * pixel.r + 0.587 * pixel.g + 0.114 * pixel.b));
            rgba[at++] = luma;
            rgba[at++] = luma;
            rgba[at++] = luma;
            rgba[at++] = pixel.a;
        }
    }
    return Texture::createFromRgba(w, h, rgba);
}

}  // namespace

std::shared_ptr<Texture> GreyTextures::of(const std::shared_ptr<Texture>& texture, Rect rect) {
    if (!texture) return nullptr;
    const int x = static_cast<int>(std::lround(rect.minX()));
    const int y = static_cast<int>(std::lround(rect.minY()));
    const int w = static_cast<int>(std::lround(rect.size.width));
    const int h = static_cast<int>(std::lround(rect.size.height));
    if (w <= 0 || h <= 0) return nullptr;
    auto& entries = cache();
    const Key key{texture.get(), x, y, w, h};
    auto it = entries.find(key);
    if (it != entries.end() && it->second.source.lock() == texture) return it->second.grey;
    // Runs on a miss, when the map is about to grow; entries of destroyed textures would otherwise
    // keep their grey copies alive.
    std::erase_if(entries, [](const auto& entry) { return entry.second.source.expired(); });
    auto grey = makeGrey(*texture, x, y, w, h);
    entries[key] = {texture, grey};
    return grey;
}

}  // namespace engine::ui
