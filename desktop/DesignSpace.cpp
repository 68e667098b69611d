/*
 * Converts between window points and design space in both directions. Both functions take scale
 * and offset from stretchOf() and flip y against the design height, so they undo each other for
 * the same window and display.
 */
#include "desktop/DesignSpace.h"

#include <algorithm>

namespace {

// How the renderer stretches the design area over the window.
struct Stretch {
    float scaleX = 1, scaleY = 1;
    float offsetX = 0, offsetY = 0;  // of the design area's top-left corner in the window
};

// The design size must not be zero, as it divides. For a 1000x500 design in a 1000x1000 window,
// ShowAll takes the smaller of scales 1 and 2 and leaves bars of (1000 - 500) / 2 = 250 above and
// below; other policies keep both scales.
Stretch stretchOf(engine::Size window, const engine::DisplayConfig& display) {
    const engine::Size design = display.designSize;
    Stretch stretch;
    stretch.scaleX = window.width / design.width;
    stretch.scaleY = window.height / design.height;
    if (display.policy == engine::ResolutionPolicy::ShowAll) {
        stretch.scaleX = stretch.scaleY = std::min(stretch.scaleX, stretch.scaleY);
        stretch.offsetX = (window.width - design.width * stretch.scaleX) / 2;
        stretch.offsetY = (window.height - design.height * stretch.scaleY) / 2;
    }
    return stretch;
}

}  // namespace

engine::Vec2 windowToDesign(engine::Vec2 point, engine::Size window, const engine::DisplayConfig& display) {
    const engine::Size design = display.designSize;
    // A window without size would make a scale zero and the division below meaningless.
    if (window.width <= 0 || window.height <= 0) return {0, design.height};
    const Stretch s = stretchOf(window, display);
    // Not clamped: a point in a bar falls outside the design area.
    return {(point.x - s.offsetX) / s.scaleX, design.height - (point.y - s.offsetY) / s.scaleY};
}

engine::Rect designToWindow(engine::Rect area, engine::Size window, const engine::DisplayConfig& display) {
    if (window.width <= 0 || window.height <= 0) return {};
    const Stretch s = stretchOf(window, display);
    return engine::Rect(area.minX() * s.scaleX + s.offsetX,
                        (display.designSize.height - area.maxY()) * s.scaleY + s.offsetY,
                        area.size.width * s.scaleX, area.size.height * s.scaleY);
}
