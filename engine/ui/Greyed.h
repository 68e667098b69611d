// The grey of a colour, for the dimmed look of widgets (the same weights as GreyTextures).
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/base/Types.h"

namespace engine::ui {

inline Color4B greyed(Color4B color) {
    const auto luma = static_cast<uint8_t>(std::lround(0.299 * color.r + 0.587 * color.g + 0.114 * color.b));
    return {luma, luma, luma, color.a};
}

}  // namespace engine::ui
