#include "desktop/DesignSpace.h"

#include <algorithm>

engine::Vec2 windowToDesign(engine::Vec2 point, engine::Size window, const engine::DisplayConfig& display) {
    const engine::Size design = display.designSize;
    if (window.width <= 0 || window.height <= 0) return {0, design.height};
    float scaleX = window.width / design.width;
    float scaleY = window.height / design.height;
    float offsetX = 0, offsetY = 0;
    if (display.policy == engine::ResolutionPolicy::ShowAll) {
        scaleX = scaleY = std::min(scaleX, scaleY);
        offsetX = (window.width - design.width * scaleX) / 2;
        offsetY = (window.height - design.height * scaleY) / 2;
    }
    return {(point.x - offsetX) / scaleX, design.height - (point.y - offsetY) / scaleY};
}
