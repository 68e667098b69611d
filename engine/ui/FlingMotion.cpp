#include "engine/ui/FlingMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::ui {

void FlingMotion::start(float offset, float speed, float low, float high) {
    m_low = low;
    m_high = std::max(low, high);
    m_from = std::clamp(offset, m_low, m_high);
    m_speed = std::isfinite(speed) ? speed : 0;
    m_elapsed = 0;
    m_bouncing = false;
    m_active = true;
    if (m_from <= m_low && m_speed < 0) startBounce(m_low, m_speed, 0);
    if (m_from >= m_high && m_speed > 0) startBounce(m_high, m_speed, 0);
}

void FlingMotion::startBounce(float end, double speed, double elapsed) {
    // The spring's peak is speed * kBounceSeconds / e: a faster arrival is slowed to keep it at
    // kMostBounce.
    const double fastest = kMostBounce * std::numbers::e / kBounceSeconds;
    m_from = end;
    m_speed = std::clamp(speed, -fastest, fastest);
    m_elapsed = elapsed;
    m_bouncing = true;
}

FlingMotion::Position FlingMotion::step(double dt) {
    if (!m_active) return {m_from, 0};
    m_elapsed += std::max(0.0, dt);
    if (!m_bouncing) {
        const double remaining = std::exp(-m_elapsed / kSlowDownSeconds);  // of the starting speed
        const double offset = m_from + m_speed * kSlowDownSeconds * (1 - remaining);
        if (offset >= m_low && offset <= m_high) {
            if (std::fabs(m_speed * remaining) < kStopSpeed) {
                m_active = false;
                m_from = static_cast<float>(offset);
            }
            return {static_cast<float>(offset), 0};
        }
        // It reached the end during this step: when, and how fast.
        const float end = offset < m_low ? m_low : m_high;
        const double leftAtEnd = 1 - (end - m_from) / (m_speed * kSlowDownSeconds);
        const double reachedAt = -kSlowDownSeconds * std::log(leftAtEnd);
        startBounce(end, m_speed * leftAtEnd, m_elapsed - reachedAt);
    }
    if (m_elapsed >= kBounceLength * kBounceSeconds) {
        m_active = false;
        return {m_from, 0};
    }
    // A critically damped spring leaving its rest point at the speed of arrival.
    const double overshoot = m_speed * m_elapsed * std::exp(-m_elapsed / kBounceSeconds);
    return {m_from, static_cast<float>(overshoot)};
}

}  // namespace engine::ui
