// The engine's own loop for the copies that SDL's software renderer blends slowly: a picture
// rectangle stretched, faded or tinted onto the frame. It gives SDL's pixels (the same picture
// pixel for each frame pixel, the same arithmetic) several times faster. Internal to engine/render.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
namespace sdl {

// Which runs of kClearRun pixels of a picture (from the left edge of each row) are wholly
// transparent: a byte a run, 1 for clear, row after row. The copy steps over them unread.
inline constexpr int kClearRun = 16;
std::vector<uint8_t> findClearRuns(const SDL_Surface& picture);

struct Picture {
    const SDL_Surface& pixels;
    std::span<const uint8_t> clearRuns;  // of those pixels (findClearRuns), or empty
};

// Copies the rectangle `from` of `picture` (which it must lie in) onto the rectangle `to` of
// `frame`, inside `clip` (which must lie in the frame), as SDL_RenderCopy does with
// SDL_BLENDMODE_BLEND: each frame pixel takes the nearest picture pixel, its colour and alpha
// multiplied by `tint`, then colour = src * a + dst * (1 - a) and alpha = a + dst alpha * (1 - a).
// Both surfaces are 32-bit ARGB.
void blendCopy(SDL_Surface& frame, const SDL_Rect& clip, const Picture& picture, const SDL_Rect& from,
               const SDL_Rect& to, Color4B tint);

}  // namespace sdl
}  // namespace engine
