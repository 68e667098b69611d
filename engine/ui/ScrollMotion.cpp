/*
 * Turns elapsed frame time into an offset between two ends, evenly or slowing down.
 */
#include "engine/ui/ScrollMotion.h"

#include <algorithm>

namespace engine::ui {

void ScrollMotion::start(float from, float to, double seconds, bool attenuated) {
    m_from = from;
    m_to = to;
    m_duration = std::max(0.0, seconds);
    m_elapsed = 0;
    m_attenuated = attenuated;
    m_active = true;
}

float ScrollMotion::step(double dt) {
    if (!m_active) return m_to;
    m_elapsed += std::max(0.0, dt);
    // Also keeps a zero duration from reaching the division below.
    if (m_elapsed >= m_duration) {
        m_active = false;
        return m_to;
    }
    const double t = m_elapsed / m_duration;
    // Quadratic ease-out: fast at first, coming to rest at the target.
    const double progress = m_attenuated ? 1 - (1 - t) * (1 - t) : t;
    // Halfway in time from 0 to 100, an attenuated move is at 75, an even one at 50.
    return static_cast<float>(m_from + (m_to - m_from) * progress);
}

}  // namespace engine::ui
