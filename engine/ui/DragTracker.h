// Tells a tap from a drag along one axis, for the scrolling views, and how fast the finger moved.
#pragma once

#include <deque>
#include <optional>

#include "engine/base/Types.h"

namespace engine::ui {

class DragTracker {
public:
    enum class Axis { Horizontal, Vertical };

    // How far a touch travels along the axis before it counts as a drag, in design points.
    static constexpr float kThreshold = 10;
    // The speed of a release is that of the finger over this much virtual time before it.
    static constexpr double kSpeedWindowSeconds = 0.1;

    explicit DragTracker(Axis axis) : m_axis(axis) {}

    void begin(Vec2 location);
    // Once the touch is a drag (it went more than kThreshold along the axis, and further along it
    // than across it): the movement along the axis since the previous call, and at the first such
    // call since the beginning, so that the content stays under the finger. Nothing before that,
    // nor when no touch is tracked.
    std::optional<float> move(Vec2 location);
    // The speed along the axis, in points per second of virtual time (Director::virtualTime), of
    // a touch released at `location`: its travel over the last kSpeedWindowSeconds. 0 when no
    // virtual time passed in that window (every move of a frame has its frame's time, so a finger
    // held still reads 0) or when no touch is tracked.
    float releaseSpeed(Vec2 location);
    void end();

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    // The movement along the axis of the whole drag so far.
    float getTravel() const { return along(m_last) - along(m_start); }

private:
    struct Sample {
        double time;
        float position;  // along the axis
    };

    float along(Vec2 v) const { return m_axis == Axis::Horizontal ? v.x : v.y; }
    float across(Vec2 v) const { return m_axis == Axis::Horizontal ? v.y : v.x; }
    void sample(Vec2 location);

    Axis m_axis;
    Vec2 m_start;
    Vec2 m_last;
    bool m_tracking = false;
    bool m_dragging = false;
    std::deque<Sample> m_samples;  // oldest first, none older than the window before the newest
};

}  // namespace engine::ui
