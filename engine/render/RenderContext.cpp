// Contents
//   1. Output geometry: corners, boxes, snapping; the clear
//   2. Clipping
//   3. Textured quads (axis-aligned copies: SDL's, or the engine's own blend loop; or two triangles)
//   4. Filled rectangles
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/render/SdlInternal.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// ---- 1. Output geometry ------------------------------------------------------------------------------

// The corners of a node rectangle in output pixels: top-left, top-right, bottom-right,
// bottom-left as the node sees them (its y points up).
std::array<Vec2, 4> outputCorners(const Affine& toOutput, const Rect& target) {
    return {toOutput.apply({target.minX(), target.maxY()}), toOutput.apply({target.maxX(), target.maxY()}),
            toOutput.apply({target.maxX(), target.minY()}), toOutput.apply({target.minX(), target.minY()})};
}

struct Box {
    float minX, minY, maxX, maxY;
};

Box boxAround(const std::array<Vec2, 4>& corners) {
    Box box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& corner : corners) {
        box.minX = std::min(box.minX, corner.x);
        box.minY = std::min(box.minY, corner.y);
        box.maxX = std::max(box.maxX, corner.x);
        box.maxY = std::max(box.maxY, corner.y);
    }
    return box;
}

// Edges are rounded, not origin and size, so that pieces sharing an edge (nine-slice, tiles)
// share its pixel column: no gap and no overlap between them.
// Half up, not half away from zero, so that moving by whole pixels never changes a width.
int roundEdge(float edge) {
    return static_cast<int>(std::floor(edge + 0.5f));
}

SDL_Rect snap(const Box& box) {
    const int x0 = roundEdge(box.minX);
    const int y0 = roundEdge(box.minY);
    return {x0, y0, roundEdge(box.maxX) - x0, roundEdge(box.maxY) - y0};
}

bool overlaps(const Box& box, const SDL_Rect& clip) {
    // NaN from a collapsed transform compares false and so counts as outside.
    return box.maxX > static_cast<float>(clip.x) && box.minX < static_cast<float>(clip.x + clip.w) &&
           box.maxY > static_cast<float>(clip.y) && box.minY < static_cast<float>(clip.y + clip.h);
}

bool isAxisAligned(const Affine& toOutput) {
    // Output y points down, so an unflipped, unturned node has d < 0.
    return toOutput.b == 0 && toOutput.c == 0 && toOutput.a > 0 && toOutput.d < 0;
}

SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w);
    const int y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Where drawing lands: inside the clips and the pixels being redrawn.
SDL_Rect drawClip(const RenderContext::Backend& backend) {
    return backend.partial ? intersection(backend.clips.back(), backend.damage) : backend.clips.back();
}

void setSdlClip(RenderContext::Backend& backend) {
    if (backend.measuring) return;
    const SDL_Rect clip = drawClip(backend);
    SDL_RenderSetClipRect(backend.renderer, &clip);
}

uint64_t mix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

uint64_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t bitsOf(const SDL_Rect& rect) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(rect.x)) << 48) |
           (static_cast<uint64_t>(static_cast<uint16_t>(rect.y)) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(rect.w)) << 16) | static_cast<uint16_t>(rect.h);
}

// Notes a drawing of the current node for the next frame's comparison: what it is (`what`, already
// mixed from its picture and colours), where its corners fall, the clip it is cut to, and the
// pixels it can touch.
void noteDrawing(RenderContext::Backend& backend, uint64_t what, const std::array<Vec2, 4>& corners,
                 const Box& box, bool drawnWhole) {
    DrawRecord* record = backend.record;
    if (!record) return;
    const SDL_Rect clip = backend.clips.back();
    uint64_t signature = mix(record->current.signature, what);
    for (const Vec2& corner : corners)
        signature = mix(signature, (bitsOf(corner.x) << 32) | bitsOf(corner.y));
    record->current.signature = mix(signature, bitsOf(clip));
    // Every pixel the drawing may touch, rounded outwards; triangles a pixel more.
    const int pad = drawnWhole ? 1 : 0;
    const int x0 = static_cast<int>(std::floor(box.minX)) - pad,
              y0 = static_cast<int>(std::floor(box.minY)) - pad;
    const int x1 = static_cast<int>(std::ceil(box.maxX)) + pad,
              y1 = static_cast<int>(std::ceil(box.maxY)) + pad;
    const SDL_Rect touched = intersection({x0, y0, x1 - x0, y1 - y0}, clip);
    if (touched.w <= 0 || touched.h <= 0) return;
    if (drawnWhole) record->drawnWhole.push_back(touched);
    SDL_Rect& all = record->current.box;
    if (all.w <= 0 || all.h <= 0) {
        all = touched;
        return;
    }
    const int ax1 = std::max(all.x + all.w, touched.x + touched.w),
              ay1 = std::max(all.y + all.h, touched.y + touched.h);
    all.x = std::min(all.x, touched.x);
    all.y = std::min(all.y, touched.y);
    all.w = ax1 - all.x;
    all.h = ay1 - all.y;
}

SDL_Vertex vertex(Vec2 position, Color4B color, float u, float v) {
    return {{position.x, position.y}, {color.r, color.g, color.b, color.a}, {u, v}};
}

constexpr int kQuadIndices[] = {0, 1, 2, 0, 2, 3};

// x / 255, rounded, for x up to 255 * 255.
uint32_t divide255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// SDL's software fill blends about five times slower than this, and dimming layers cover the
// whole screen. Same formula as SDL's blend mode: colour over, alpha added.
void blendFill(SDL_Surface& frame, const SDL_Rect& area, Color4B color) {
    const uint32_t alpha = color.a;
    const uint32_t keep = 255 - alpha;
    const uint32_t red = color.r * alpha, green = color.g * alpha, blue = color.b * alpha;
    const uint32_t addedAlpha = alpha * 255;
    for (int y = area.y; y < area.y + area.h; ++y) {
        Uint32* row = sdl::pixelRow(frame, y) + area.x;
        for (int x = 0; x < area.w; ++x) {
            const uint32_t below = row[x];
            const uint32_t a = divide255(((below >> 24) & 0xFF) * keep + addedAlpha);
            const uint32_t r = divide255(((below >> 16) & 0xFF) * keep + red);
            const uint32_t g = divide255(((below >> 8) & 0xFF) * keep + green);
            const uint32_t b = divide255((below & 0xFF) * keep + blue);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// A full-screen opaque background hides the clear entirely: the frame is cleared just before its
// first drawing, unless that drawing covers the whole frame opaquely.
void settleClear(RenderContext::Backend& backend, const SDL_Rect* opaqueCover) {
    if (!backend.clearPending) return;
    backend.clearPending = false;
    if (backend.partial) {
        // The rectangle redrawn, whatever the clip: what the whole clear leaves there.
        SDL_RenderFlush(backend.renderer);
        const Color4B clear = backend.clearColor;
        SDL_FillRect(backend.frame, &backend.damage,
                     SDL_MapRGBA(backend.frame->format, clear.r, clear.g, clear.b, clear.a));
        return;
    }
    const SDL_Surface& frame = *backend.frame;
    if (opaqueCover && backend.clips.size() == 1 && opaqueCover->x <= 0 && opaqueCover->y <= 0 &&
        opaqueCover->x + opaqueCover->w >= frame.w && opaqueCover->y + opaqueCover->h >= frame.h)
        return;
    const Color4B clear = backend.clearColor;
    SDL_SetRenderDrawColor(backend.renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(backend.renderer);  // ignores the clip
}

}  // namespace

// ---- 2. Clipping -----------------------------------------------------------------------------------------

void RenderContext::pushClip(const Affine& toWorld, const Rect& target) {
    const Box box = boxAround(outputCorners(m_backend.designToOutput * toWorld, target));
    SDL_Rect clip = snap(box);
    if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) ||
        !std::isfinite(box.maxY))
        clip = {0, 0, 0, 0};
    clip = intersection(clip, m_backend.clips.back());
    m_backend.clips.push_back(clip);
    setSdlClip(m_backend);
}

void RenderContext::popClip() {
    // The first clip is the whole output and stays.
    if (m_backend.clips.size() <= 1) return;
    m_backend.clips.pop_back();
    setSdlClip(m_backend);
}

bool RenderContext::isClipEmpty() const {
    const SDL_Rect& clip = m_backend.clips.back();
    return clip.w <= 0 || clip.h <= 0;
}

bool RenderContext::isInsideClip(const Affine& toWorld, const Rect& target) const {
    return overlaps(boxAround(outputCorners(m_backend.designToOutput * toWorld, target)),
                    drawClip(m_backend));
}

void RenderContext::finishFrame() {
    if (m_backend.measuring) return;
    settleClear(m_backend, nullptr);  // nothing was drawn
    SDL_RenderSetClipRect(m_backend.renderer, nullptr);
    SDL_RenderFlush(m_backend.renderer);
}

// ---- 3. Textured quads
// -------------------------------------------------------------------------------------

void RenderContext::drawTexture(const Texture& texture, const Rect& source, const Affine& toWorld,
                                const Rect& target, Color4B tint) {
    if (tint.a == 0 || target.size.width <= 0 || target.size.height <= 0) return;
    const Affine toOutput = m_backend.designToOutput * toWorld;
    const std::array<Vec2, 4> corners = outputCorners(toOutput, target);
    const Box box = boxAround(corners);
    const SDL_Rect clip = drawClip(m_backend);
    if (!overlaps(box, clip)) {
        ++m_backend.stats.culled;
        return;
    }
    const bool axisAligned = isAxisAligned(toOutput);
    if (m_backend.record) {
        uint64_t what =
            mix(reinterpret_cast<uintptr_t>(&texture), (bitsOf(source.minX()) << 32) | bitsOf(source.minY()));
        what = mix(what, (bitsOf(source.size.width) << 32) | bitsOf(source.size.height));
        what = mix(what, (static_cast<uint64_t>(tint.r) << 24) | (tint.g << 16) | (tint.b << 8) | tint.a);
        noteDrawing(m_backend, what, corners, box, !axisAligned);
    }
    if (m_backend.measuring) return;
    // Opaque pixels at full opacity replace what is below: a plain copy, several times faster
    // than a blend in software.
    const bool opaque = !texture.hasTransparency() && tint.a == 255;

    if (axisAligned) {
        const SDL_Rect snapped = snap(box);
        if (snapped.w <= 0 || snapped.h <= 0) return;
        // The part of the texture that SDL_RenderCopy takes: cut to the texture.
        const SDL_Rect from = intersection(
            {static_cast<int>(std::lround(source.minX())), static_cast<int>(std::lround(source.minY())),
             static_cast<int>(std::lround(source.size.width)),
             static_cast<int>(std::lround(source.size.height))},
            {0, 0, texture.getPixelsWide(), texture.getPixelsHigh()});
        if (from.w <= 0 || from.h <= 0) return;
        settleClear(m_backend, opaque ? &snapped : nullptr);
        const bool stretched = from.w != snapped.w || from.h != snapped.h;
        const bool colourTint = tint.r != 255 || tint.g != 255 || tint.b != 255;
        // SDL is quick at plain copies and stretches of opaque pixels, and at blending pictures
        // unstretched and untinted; the rest is several times faster in the engine's own loop, and
        // so are plain blends of pictures mostly opaque (a panel with rounded corners), whose
        // opaque runs it copies.
        const bool plainCopy = opaque && !colourTint;
        const bool plainBlend = !stretched && !colourTint && tint.a == 255;
        // A part of the frame redrawn takes stretched copies from the engine's loop, which places
        // them as the whole redraw does; SDL would place them in the part.
        const bool ownLoop =
            m_backend.ownBlendLoop && !plainCopy && (!plainBlend || texture.native().mostlyOpaque());
        if (ownLoop || (m_backend.partial && stretched)) {
            // Straight into the frame, after everything queued before.
            SDL_RenderFlush(m_backend.renderer);
            sdl::blendCopy(*m_backend.frame, m_backend.clips.back(), clip, texture.native().picture(), from,
                           snapped, tint);
            ++m_backend.stats.drawn;
            ++m_backend.stats.ownBlended;
            return;
        }
        SDL_Texture* copy = texture.native().textureFor(m_backend.renderer, m_backend.serial);
        if (!copy) return;
        SDL_SetTextureBlendMode(copy, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const SDL_FRect to{static_cast<float>(snapped.x), static_cast<float>(snapped.y),
                           static_cast<float>(snapped.w), static_cast<float>(snapped.h)};
        SDL_SetTextureColorMod(copy, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(copy, tint.a);
        SDL_RenderCopyF(m_backend.renderer, copy, &from, &to);
        ++m_backend.stats.drawn;
        return;
    }

    // Turned or mirrored: two triangles, tinted through their vertex colours alone.
    SDL_Texture* copy = texture.native().textureFor(m_backend.renderer, m_backend.serial);
    if (!copy) return;
    SDL_SetTextureBlendMode(copy, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    settleClear(m_backend, nullptr);
    SDL_SetTextureColorMod(copy, 255, 255, 255);
    SDL_SetTextureAlphaMod(copy, 255);
    const float width = static_cast<float>(texture.getPixelsWide());
    const float height = static_cast<float>(texture.getPixelsHigh());
    const float u0 = source.minX() / width, u1 = source.maxX() / width;
    const float v0 = source.minY() / height, v1 = source.maxY() / height;
    const SDL_Vertex vertices[] = {vertex(corners[0], tint, u0, v0), vertex(corners[1], tint, u1, v0),
                                   vertex(corners[2], tint, u1, v1), vertex(corners[3], tint, u0, v1)};
    SDL_RenderGeometry(m_backend.renderer, copy, vertices, 4, kQuadIndices, 6);
    ++m_backend.stats.drawn;
}

// ---- 4. Filled rectangles
// ------------------------------------------------------------------------------------

void RenderContext::fillRect(const Affine& toWorld, const Rect& target, Color4B color) {
    if (color.a == 0 || target.size.width <= 0 || target.size.height <= 0) return;
    const Affine toOutput = m_backend.designToOutput * toWorld;
    const std::array<Vec2, 4> corners = outputCorners(toOutput, target);
    const Box box = boxAround(corners);
    const SDL_Rect clip = drawClip(m_backend);
    if (!overlaps(box, clip)) {
        ++m_backend.stats.culled;
        return;
    }
    const bool axisAligned = isAxisAligned(toOutput);
    if (m_backend.record) {
        const uint64_t what = mix(
            0xF111ull, (static_cast<uint64_t>(color.r) << 24) | (color.g << 16) | (color.b << 8) | color.a);
        noteDrawing(m_backend, what, corners, box, !axisAligned);
    }
    if (m_backend.measuring) return;
    const bool opaque = color.a == 255;
    if (axisAligned) {
        const SDL_Rect snapped = snap(box);
        if (snapped.w <= 0 || snapped.h <= 0) return;
        settleClear(m_backend, opaque ? &snapped : nullptr);
        ++m_backend.stats.drawn;
        if (!opaque) {
            // Straight into the frame, after everything queued before.
            SDL_RenderFlush(m_backend.renderer);
            const SDL_Rect area = intersection(snapped, clip);
            if (area.w > 0 && area.h > 0) blendFill(*m_backend.frame, area, color);
            return;
        }
        SDL_SetRenderDrawBlendMode(m_backend.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_backend.renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(m_backend.renderer, &snapped);
        return;
    }
    settleClear(m_backend, nullptr);
    // Geometry without a texture blends by the draw blend mode.
    SDL_SetRenderDrawBlendMode(m_backend.renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_Vertex vertices[] = {vertex(corners[0], color, 0, 0), vertex(corners[1], color, 0, 0),
                                   vertex(corners[2], color, 0, 0), vertex(corners[3], color, 0, 0)};
    SDL_RenderGeometry(m_backend.renderer, nullptr, vertices, 4, kQuadIndices, 6);
    ++m_backend.stats.drawn;
}

}  // namespace engine
