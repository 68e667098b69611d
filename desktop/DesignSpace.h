// Where a point of the window falls in the design space of the display: the inverse of the
// stretch the renderer draws with (exact fit, or letter-boxed for show-all). Window points count
// from the top-left corner, y down; design space from the bottom-left corner, y up.
#pragma once

#include "engine/base/DisplayConfig.h"
#include "engine/base/Types.h"

engine::Vec2 windowToDesign(engine::Vec2 windowPoint, engine::Size windowSize,
                            const engine::DisplayConfig& display);

// The other way: where a design-space rectangle shows in the window (its origin the top-left
// corner, in window points), as the input method needs it to place its candidates by the box
// typed into. Empty for a window of no size.
engine::Rect designToWindow(engine::Rect designArea, engine::Size windowSize,
                            const engine::DisplayConfig& display);
