// Contents
//   1. Output geometry: corners, boxes, snapping; the clear
//   2. Clipping
//   3. Textured quads (axis-aligned copies, or two triangles)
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

using sdl::intersect;

void setClip(RenderContext::Backend& backend) {
    if (backend.measuring) return;
    const SDL_Rect clip = backend.drawClip();
    backend.setClip(&clip);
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
    const SDL_Rect touched = intersect({x0, y0, x1 - x0, y1 - y0}, clip);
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

// A full-screen opaque background hides the clear entirely: the frame is cleared just before its
// first drawing, unless that drawing covers the whole frame opaquely.
void settleClear(RenderContext::Backend& backend, const SDL_Rect* opaqueCover) {
    if (!backend.clearPending) return;
    backend.clearPending = false;
    if (backend.partial) {
        // The rectangle redrawn, whatever the clip: what the whole clear leaves there.
        backend.clear(backend.clearColor, &backend.damage);
        return;
    }
    if (opaqueCover && backend.clips.size() == 1 && opaqueCover->x <= 0 && opaqueCover->y <= 0 &&
        opaqueCover->x + opaqueCover->w >= backend.frameWidth() &&
        opaqueCover->y + opaqueCover->h >= backend.frameHeight())
        return;
    backend.clear(backend.clearColor, nullptr);
}

}  // namespace

// ---- 2. Clipping -----------------------------------------------------------------------------------------

SDL_Rect RenderContext::Backend::drawClip() const {
    return partial ? intersect(clips.back(), damage) : clips.back();
}

void RenderContext::pushClip(const Affine& toWorld, const Rect& target) {
    const Box box = boxAround(outputCorners(m_backend.designToOutput * toWorld, target));
    SDL_Rect clip = snap(box);
    if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) ||
        !std::isfinite(box.maxY))
        clip = {0, 0, 0, 0};
    clip = intersect(clip, m_backend.clips.back());
    m_backend.clips.push_back(clip);
    setClip(m_backend);
}

void RenderContext::popClip() {
    // The first clip is the whole output and stays.
    if (m_backend.clips.size() <= 1) return;
    m_backend.clips.pop_back();
    setClip(m_backend);
}

bool RenderContext::isClipEmpty() const {
    const SDL_Rect& clip = m_backend.clips.back();
    return clip.w <= 0 || clip.h <= 0;
}

bool RenderContext::isInsideClip(const Affine& toWorld, const Rect& target) const {
    return overlaps(boxAround(outputCorners(m_backend.designToOutput * toWorld, target)),
                    m_backend.drawClip());
}

void RenderContext::finishFrame() {
    if (m_backend.measuring) return;
    settleClear(m_backend, nullptr);  // nothing was drawn
    m_backend.setClip(nullptr);
    m_backend.flush();
}

// ---- 3. Textured quads
// -------------------------------------------------------------------------------------

void RenderContext::drawTexture(const Texture& texture, const Rect& source, const Affine& toWorld,
                                const Rect& target, Color4B tint) {
    if (tint.a == 0 || target.size.width <= 0 || target.size.height <= 0) return;
    const Affine toOutput = m_backend.designToOutput * toWorld;
    const std::array<Vec2, 4> corners = outputCorners(toOutput, target);
    const Box box = boxAround(corners);
    const SDL_Rect clip = m_backend.drawClip();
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
        const SDL_Rect from = intersect(
            {static_cast<int>(std::lround(source.minX())), static_cast<int>(std::lround(source.minY())),
             static_cast<int>(std::lround(source.size.width)),
             static_cast<int>(std::lround(source.size.height))},
            {0, 0, texture.getPixelsWide(), texture.getPixelsHigh()});
        if (from.w <= 0 || from.h <= 0) return;
        settleClear(m_backend, opaque ? &snapped : nullptr);
        m_backend.copy(texture.native(), from, snapped, tint, opaque);
        ++m_backend.stats.drawn;
        return;
    }

    // Turned or mirrored: two triangles, tinted through their vertex colours alone.
    settleClear(m_backend, nullptr);
    const float width = static_cast<float>(texture.getPixelsWide());
    const float height = static_cast<float>(texture.getPixelsHigh());
    const float u0 = source.minX() / width, u1 = source.maxX() / width;
    const float v0 = source.minY() / height, v1 = source.maxY() / height;
    const SDL_Vertex vertices[] = {vertex(corners[0], tint, u0, v0), vertex(corners[1], tint, u1, v0),
                                   vertex(corners[2], tint, u1, v1), vertex(corners[3], tint, u0, v1)};
    m_backend.quad(&texture.native(), vertices, opaque);
    ++m_backend.stats.drawn;
}

// ---- 4. Filled rectangles
// ------------------------------------------------------------------------------------

void RenderContext::fillRect(const Affine& toWorld, const Rect& target, Color4B color) {
    if (color.a == 0 || target.size.width <= 0 || target.size.height <= 0) return;
    const Affine toOutput = m_backend.designToOutput * toWorld;
    const std::array<Vec2, 4> corners = outputCorners(toOutput, target);
    const Box box = boxAround(corners);
    const SDL_Rect clip = m_backend.drawClip();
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
        m_backend.fill(snapped, color);
        ++m_backend.stats.drawn;
        return;
    }
    settleClear(m_backend, nullptr);
    const SDL_Vertex vertices[] = {vertex(corners[0], color, 0, 0), vertex(corners[1], color, 0, 0),
                                   vertex(corners[2], color, 0, 0), vertex(corners[3], color, 0, 0)};
    m_backend.quad(nullptr, vertices, opaque);
    ++m_backend.stats.drawn;
}

}  // namespace engine
