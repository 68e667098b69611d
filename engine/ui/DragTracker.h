// Tells a tap from a drag along one axis, for the scrolling views.
#pragma once

#include <optional>

#include "engine/base/Types.h"

namespace engine::ui {

class DragTracker {
public:
    enum class Axis { Horizontal, Vertical };

    // How far a touch travels along the axis before it counts as a drag, in design points.
    static constexpr float kThreshold = 10;

    explicit DragTracker(Axis axis) : m_axis(axis) {}

    void begin(Vec2 location);
    // Once the touch is a drag (it went more than kThreshold along the axis, and further along it
    // than across it): the movement along the axis since the previous call, and at the first such
    // call since the beginning, so that the content stays under the finger. Nothing before that,
    // nor when no touch is tracked.
    std::optional<float> move(Vec2 location);
    void end();

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    // The movement along the axis of the whole drag so far.
    float getTravel() const { return along(m_last) - along(m_start); }

private:
    float along(Vec2 v) const { return m_axis == Axis::Horizontal ? v.x : v.y; }
    float across(Vec2 v) const { return m_axis == Axis::Horizontal ? v.y : v.x; }

    Axis m_axis;
    Vec2 m_start;
    Vec2 m_last;
    bool m_tracking = false;
    bool m_dragging = false;
};

}  // namespace engine::ui
