// Where a point of the window falls in the design space of the display: the inverse of the
// stretch the renderer draws with (exact fit, or letter-boxed for show-all). Window points count
// from the top-left corner, y down; design space from the bottom-left corner, y up.
#pragma once

#include "engine/base/DisplayConfig.h"
#include "engine/base/Types.h"

engine::Vec2 windowToDesign(engine::Vec2 windowPoint, engine::Size windowSize,
                            const engine::DisplayConfig& display);
