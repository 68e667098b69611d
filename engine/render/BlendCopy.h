// The engine's own loop for the copies that SDL's software renderer blends slowly: a picture
// rectangle stretched, faded or tinted onto the frame, or blended unstretched. It gives SDL's
// pixels (the same picture pixel for each frame pixel, the same arithmetic as SDL's loop for that
// kind of copy) several times faster: clear runs of the picture skipped, opaque ones copied, the
// rest blended eight or four pixels at a time (AVX2, SSE2). Internal to engine/render.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
namespace sdl {

// The pixels two rectangles share (empty: zero width or height).
inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = a.x > b.x ? a.x : b.x;
    const int y0 = a.y > b.y ? a.y : b.y;
    const int x1 = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
    const int y1 = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

// The runs of kRun pixels of a picture (from the left edge of each row): wholly transparent runs
// are stepped over unread, wholly opaque ones copied without blending. A byte a run, row after row.
inline constexpr int kRun = 16;
enum RunKind : uint8_t { kMixedRun = 0, kClearRun = 1, kOpaqueRun = 2 };
struct Runs {
    std::vector<uint8_t> kinds;
    size_t opaque = 0;  // how many of them are opaque
};
Runs findRuns(const SDL_Surface& picture);

struct Picture {
    const SDL_Surface& pixels;
    std::span<const uint8_t> runs;  // of those pixels (findRuns), or empty
};

// How translucent pixels blend: as SDL's stretching blitter does (which also tints), or as its
// blitter of pictures unstretched and untinted does, whose rounding is up to 2 apart (Blit applies
// to such copies only; others blend Scaled).
enum class Arithmetic : uint8_t { Scaled, Blit };
// How many pixels at a time the loop blends: as many as this CPU takes (eight with AVX2, four with
// SSE2), four (SSE2), or one. All give the same pixels; vectorBlendLoop() tells whether `lanes`
// runs vector lanes here (Widest: the AVX2 ones).
enum class Lanes : uint8_t { Widest, Four, One };
bool vectorBlendLoop(Lanes lanes);

// Copies the rectangle `from` of `picture` (which it must lie in) onto the rectangle `to` of
// `frame`, inside `clip` (which must lie in the frame), as SDL_RenderCopy does with
// SDL_BLENDMODE_BLEND: each frame pixel takes the nearest picture pixel, its colour and alpha
// multiplied by `tint`, then colour = src * a + dst * (1 - a) and alpha = a + dst alpha * (1 - a).
// Both surfaces are 32-bit ARGB.
void blendCopy(SDL_Surface& frame, const SDL_Rect& clip, const Picture& picture, const SDL_Rect& from,
               const SDL_Rect& to, Color4B tint, Arithmetic arithmetic = Arithmetic::Scaled,
               Lanes lanes = Lanes::Widest);
// The same copy placed as inside `clip`, written only inside `area` too: a part of the frame
// redrawn gets the pixels the whole copy gives there.
void blendCopy(SDL_Surface& frame, const SDL_Rect& clip, const SDL_Rect& area, const Picture& picture,
               const SDL_Rect& from, const SDL_Rect& to, Color4B tint,
               Arithmetic arithmetic = Arithmetic::Scaled, Lanes lanes = Lanes::Widest);

// Copies the rectangle `from` of `picture` unblended onto `to` of the same size in `frame`, only
// inside `area` (which must lie in the frame): SDL's plain copy, row by row through the cache
// (SDL's copy of large rectangles streams past it, so that the blends over the frame that follow
// read it back from memory).
void plainCopy(SDL_Surface& frame, const SDL_Rect& area, const SDL_Surface& picture, const SDL_Rect& from,
               const SDL_Rect& to);

// Where SDL's software renderer puts the copy of `from` onto `to` inside `clip` in a frame of
// `frameWidth` x `frameHeight`, as a sampler at pixel centres would take it: the frame pixels of
// `target` sample the picture from (u0, v0) over `width` x `height` picture pixels (nearest
// pixel). A GPU given these picks the picture pixels SDL picks, up to its own rounding.
struct Sampling {
    SDL_Rect target{0, 0, 0, 0};
    float u0 = 0, v0 = 0, width = 0, height = 0;
};
Sampling samplingOf(int frameWidth, int frameHeight, const SDL_Rect& clip, int pictureWidth,
                    int pictureHeight, const SDL_Rect& from, const SDL_Rect& to);

}  // namespace sdl
}  // namespace engine
