// The SDL side of the render module, shared by the few .cpp files of engine/render that talk to
// SDL. No public header includes it, so SDL stays out of every other translation unit.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/DisplayConfig.h"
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
// Before a renderer goes: the textures forget their copies for it (SDL frees them with the
// renderer), or free them now when `freeCopies` (the renderer stays, its user goes).
void unregisterRenderer(uint64_t serial, bool freeCopies = false);
bool isRendererAlive(uint64_t serial);

}  // namespace sdl

struct Texture::Native {
    // The decoded pixels, kept for renderers that come later. Once a software renderer has its
    // copy, this surface shows that copy's pixels instead of holding its own: one picture in
    // memory, not two. They are taken back before that renderer goes (sdl::unregisterRenderer).
    sdl::SurfacePtr surface;
    // The renderers' copies, made on first use: one of a software renderer, one of a GPU one (a
    // window's, beside the software frames of screenshots and tests).
    struct Copy {
        SDL_Texture* texture = nullptr;
        uint64_t renderer = 0;  // the serial of the renderer that owns `texture`
    };
    Copy software;
    Copy accelerated;
    bool sharesCopy = false;  // whether `surface` shows the pixels of the software copy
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
    // The renderer `rendererSerial` is about to go, and its copy with it (freed now when
    // `freeCopy`): `surface` gets pixels of its own again if it showed the copy's.
    void dropCopy(uint64_t rendererSerial, bool freeCopy);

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
    // Frees the copy (while its renderer lives) and forgets it.
    void destroy(Copy& copy);
    void forget(Copy& copy);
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

// Where a frame is drawn: the pixels and the verbs that draw them, in output pixels (y down). Two
// kinds: the software frame (a surface in memory drawn by SDL's software renderer and the engine's
// own blend loops; headless runs, screenshots and tests take it as the reference) and the
// accelerated one (a target texture of a GPU renderer of the window, drawn with SDL's blend modes
// and vertex colours). The walk's state (transform, clips, the damaged part, what was drawn) is
// the same for both and kept here; RenderContext decides what is drawn where, the backend draws it.
struct RenderContext::Backend {
    virtual ~Backend() = default;
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // ---- the frame
    // A frame of `width` x `height` pixels of `clear`, in place of the last; false (logged) when
    // the pixels cannot be had.
    virtual bool makeFrame(int width, int height, Color4B clear) = 0;
    virtual int frameWidth() const = 0;
    virtual int frameHeight() const = 0;
    // Whether it draws with a GPU.
    virtual bool accelerated() const = 0;

    // ---- drawing (between the walk's start and flush())
    // Cuts what follows to `clip`, or to nothing less than the frame when null.
    virtual void setClip(const SDL_Rect* clip) = 0;
    // The whole frame, whatever the clip, or only `area`, becomes `colour`.
    virtual void clear(Color4B colour, const SDL_Rect* area) = 0;
    // The part `from` of a picture onto the axis-aligned `to`, multiplied by `tint`; opaque pixels
    // at full opacity replace what is below (`opaque`), the others blend.
    virtual void copy(Texture::Native& picture, const SDL_Rect& from, const SDL_Rect& to, Color4B tint,
                      bool opaque) = 0;
    // Two triangles (corners 0-1-2 and 0-2-3), textured when `picture` is given, tinted by the vertex
    // colours; blended unless `opaque`.
    virtual void quad(Texture::Native* picture, const SDL_Vertex (&corners)[4], bool opaque) = 0;
    // Fills the axis-aligned `to` with `colour`, blended unless it is opaque.
    virtual void fill(const SDL_Rect& to, Color4B colour) = 0;
    // Everything drawn so far is in the frame.
    virtual void flush() = 0;

    // ---- the drawn frame
    // A pixel of the frame, or all of them as a 32-bit ARGB surface; null (logged) when they
    // cannot be read.
    virtual Color4B readPixel(int x, int y) = 0;
    virtual sdl::SurfacePtr readFrame() = 0;
    // Shows the frame in the window, if there is one: only the rectangles `changed` where the
    // window keeps what it showed, else all of it stretched by `policy`. `stale`: the window lost
    // what it showed (cleared once it is shown whole).
    virtual void present(const std::vector<SDL_Rect>& changed, ResolutionPolicy policy, bool& stale) = 0;

    uint64_t serial = 0;  // of the SDL renderer that draws (sdl::registerRenderer)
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
    // Copies (all but stretches of opaque pictures) are drawn by the software frame's own loops
    // (BlendCopy.h); off, SDL draws them too, for comparing the two.
    bool ownBlendLoop = true;

    // Where drawing lands: inside the clips and the pixels being redrawn.
    SDL_Rect drawClip() const;
};

namespace sdl {

// A software frame, headless (no window) or shown in `window` through its renderer
// `windowRenderer` (a software or a GPU one; the frame is uploaded to it).
std::unique_ptr<RenderContext::Backend> makeSoftwareBackend(SDL_Window* window, SDL_Renderer* windowRenderer);
// A frame drawn by `windowRenderer`, an accelerated renderer of a window that can draw into
// textures, and shown in that window; null (logged) when it cannot.
std::unique_ptr<RenderContext::Backend> makeAcceleratedBackend(SDL_Renderer* windowRenderer);
// Two triangles (corners 0-1-2, 0-2-3) drawn by `renderer` (serial `serial`), textured with its
// copy of `picture` when given, tinted by the vertex colours, blended unless `opaque`.
void drawQuad(SDL_Renderer* renderer, uint64_t serial, Texture::Native* picture,
              const SDL_Vertex (&corners)[4], bool opaque);
// Where a frame of `frameWidth` x `frameHeight` shows in an output of `width` x `height`.
SDL_FRect fitFrame(int frameWidth, int frameHeight, int width, int height, ResolutionPolicy policy);

}  // namespace sdl

}  // namespace engine
