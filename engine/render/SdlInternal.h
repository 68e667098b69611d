// The SDL side of the render module, shared by the few .cpp files of engine/render that talk to
// SDL. No public header includes it, so SDL stays out of every other translation unit.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/BlendCopy.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture.h"

namespace engine {
namespace sdl {

// Every surface of the module: 32-bit ARGB, the software renderer's own format, so that blits
// are plain copies or blends and need no conversion.
inline constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

inline Color4B readArgb(Uint32 pixel) {
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel),
            static_cast<uint8_t>(pixel >> 24)};
}

inline Uint32* pixelRow(SDL_Surface& surface, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) +
                                     static_cast<ptrdiff_t>(y) * surface.pitch);
}

// SDL frees a renderer's textures with it, so a texture copy may only be freed by us while its
// renderer lives. Each renderer gets a serial that is never reused.
uint64_t registerRenderer();
void unregisterRenderer(uint64_t serial);
bool isRendererAlive(uint64_t serial);

}  // namespace sdl

struct Texture::Native {
    // The decoded pixels, kept for renderers that come later. Once a software renderer has its
    // copy, this surface shows that copy's pixels instead of holding its own: one picture in
    // memory, not two. They are taken back before that renderer goes (sdl::unregisterRenderer).
    sdl::SurfacePtr surface;
    SDL_Texture* copy = nullptr;
    uint64_t copyRenderer = 0;  // the serial of the renderer that owns `copy`
    bool sharesCopy = false;    // whether `surface` shows the pixels of `copy`
    // The textures that have a renderer's copy, linked, so that a renderer that goes can take
    // back the pixels its copies lent.
    Native* previousWithCopy = nullptr;
    Native* nextWithCopy = nullptr;

    explicit Native(sdl::SurfacePtr pixels);
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // The renderer's copy of the pixels, made on first use; null when SDL cannot make one.
    SDL_Texture* textureFor(SDL_Renderer* renderer, uint64_t rendererSerial);
    // The copy's renderer is about to go, and its copy with it: `surface` gets pixels of its own
    // again if it showed the copy's.
    void dropCopy();

    // The pixels with their clear and opaque runs, found on first use, for the engine's own blend
    // loop.
    sdl::Picture picture() {
        findRuns();
        return {*surface, runs.kinds};
    }
    // Whether most of the picture lies in opaque runs, which the engine's loop copies unblended.
    bool mostlyOpaque() {
        findRuns();
        return runs.opaque * 2 > runs.kinds.size();
    }
    void findRuns() {
        if (runsFound) return;
        runs = sdl::findRuns(*surface);
        runsFound = true;
    }
    sdl::Runs runs;
    bool runsFound = false;

private:
    // Makes a software renderer's copy and lets `surface` show its pixels; false when SDL cannot.
    SDL_Texture* makeSharedCopy(SDL_Renderer* renderer);
    void link();
    void unlink();
};

// What one frame drew, node by node, for finding what the next frame changes: each node's drawings
// boiled down to a signature and the output pixels they covered.
struct DrawnNode {
    const void* node = nullptr;
    uint64_t stamp = 0;      // the node's draw stamp, or a later one of an ancestor
    uint64_t signature = 0;  // of its drawings: pictures, parts of them, corners, tints, clips
    SDL_Rect box{0, 0, 0, 0};
};
struct DrawRecord {
    std::vector<DrawnNode> nodes;
    // Drawings that a redraw cut to a rectangle would not give pixel for pixel (turned or
    // mirrored quads): a redrawn rectangle that touches one takes it whole.
    std::vector<SDL_Rect> drawnWhole;
    DrawnNode current;  // the node being drawn
};

struct RenderContext::Backend {
    SDL_Renderer* renderer = nullptr;  // draws into `frame`
    SDL_Surface* frame = nullptr;
    uint64_t serial = 0;
    // The frame is cleared before the first drawing, unless that drawing covers it opaquely.
    Color4B clearColor;
    bool clearPending = false;
    // Design space (y up) to output pixels (y down): the one place where the axis turns over.
    Affine designToOutput;
    // Output pixels; the last one is the current clip, the first the whole output.
    std::vector<SDL_Rect> clips;
    RenderStats stats;
    // The output pixels being redrawn (the whole output, or a damaged rectangle): drawing is cut to
    // them, while stretched copies are still placed by the clips alone, as in a whole redraw.
    SDL_Rect damage{0, 0, 0, 0};
    bool partial = false;  // damage is less than the whole output
    // Where the drawings are noted, when they are; while measuring, nothing is drawn.
    DrawRecord* record = nullptr;
    bool measuring = false;
    // Stretched, faded and tinted copies, and those of mostly opaque pictures, are blended by the
    // engine's own loop (BlendCopy.h); off, SDL blends them too, for comparing the two.
    bool ownBlendLoop = true;
};

}  // namespace engine
