#include "engine/ui/DragTracker.h"

#include <cmath>

namespace engine::ui {

void DragTracker::begin(Vec2 location) {
    m_start = m_last = location;
    m_tracking = true;
    m_dragging = false;
}

std::optional<float> DragTracker::move(Vec2 location) {
    if (!m_tracking) return std::nullopt;
    if (!m_dragging) {
        const Vec2 travel = location - m_start;
        const float alongAxis = std::fabs(along(travel));
        if (alongAxis <= kThreshold || alongAxis < std::fabs(across(travel))) return std::nullopt;
        m_dragging = true;
        m_last = m_start;
    }
    const float delta = along(location) - along(m_last);
    m_last = location;
    return delta;
}

void DragTracker::end() {
    m_tracking = false;
    m_dragging = false;
}

}  // namespace engine::ui
