/*
 * Turns touch positions into movement along one axis and keeps timed samples for the release
 * speed. Call begin(), then move() repeatedly, then releaseSpeed() before end(), which discards
 * the samples.
 */
#include "engine/ui/DragTracker.h"

#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Time.h"

namespace engine::ui {

void DragTracker::begin(Vec2 location) {
    m_start = m_last = location;
    m_tracking = true;
    m_dragging = false;
    m_samples.clear();
    sample(location);
}

std::optional<float> DragTracker::move(Vec2 location) {
    if (!m_tracking) return std::nullopt;
    sample(location);
    if (!m_dragging) {
        const Vec2 travel = location - m_start;
        const float alongAxis = std::fabs(along(travel));
        // Exactly 10 points is not yet a drag; equal travel along and across is accepted.
        if (alongAxis <= kThreshold || alongAxis < std::fabs(across(travel))) return std::nullopt;
        m_dragging = true;
        // The first delta covers the whole travel: positions 0, 6, 12 return nothing at 6 and 12
        // at 12.
        m_last = m_start;
    }
    const float delta = along(location) - along(m_last);
    m_last = location;
    return delta;
}

void DragTracker::sample(Vec2 location) {
    const double now = Director::instance().virtualTime();
    m_samples.push_back({now, along(location)});
    // The sample just added has time `now`, so the loop stops before the deque is empty.
    while (m_samples.front().time < now - kSpeedWindowSeconds - kTimeEpsilon) {
        m_samples.pop_front();
    }
}

float DragTracker::releaseSpeed(Vec2 location) {
    if (!m_tracking) return 0;
    sample(location);
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const double span = last.time - first.time;
    if (span < kTimeEpsilon) return 0;
    return static_cast<float>((last.position - first.position) / span);
}

void DragTracker::end() {
    m_tracking = false;
    m_dragging = false;
    m_samples.clear();
}

}  // namespace engine::ui
