/*
 * Jitters a node around a remembered position. onStart records where the target stands, update
 * places it at that base plus fresh draws from fgRangeRand, and onStop writes the base back.
 * Offsets therefore never accumulate, but any other movement of the target meanwhile is
 * overwritten.
 */
#include "slot/ShakeEfx.h"

#include <cmath>

#include "engine/base/Random.h"
#include "engine/scene/Node.h"

float fgRangeRand(float a, float b) {
    // r / 2^31 is below 1 exactly in double; rounding the result to float can still land on b,
    // which the half-open range excludes.
    const double unit = static_cast<double>(engine::Random::instance().next31()) / 2147483648.0;
    // For a = -4 and b = 4, a draw of 2^30 makes unit 0.5 and the value 0.
    const auto value = static_cast<float>(a + unit * (static_cast<double>(b) - a));
    return value == b && a != b ? std::nextafter(b, a) : value;
}

std::shared_ptr<ShakeEfx> ShakeEfx::actionWithDuration(float seconds, float strengthX, float strengthY) {
    return std::make_shared<ShakeEfx>(seconds, strengthX, strengthY);
}

std::shared_ptr<ShakeEfx> ShakeEfx::actionWithDuration(float seconds, float strength) {
    return actionWithDuration(seconds, strength, strength);
}

ShakeEfx::ShakeEfx(float seconds, float strengthX, float strengthY)
    : engine::ActionInterval(seconds), m_strengthX(strengthX), m_strengthY(strengthY) {}

std::shared_ptr<engine::Action> ShakeEfx::clone() const {
    // The start position is not carried over; onStart takes it afresh.
    return actionWithDuration(static_cast<float>(getDuration()), m_strengthX, m_strengthY);
}

std::shared_ptr<engine::Action> ShakeEfx::reverse() const {
    return clone();
}

void ShakeEfx::onStart() {
    if (auto target = getTarget()) {
        const engine::Vec2 start = target->getPosition();
        m_startX = start.x;
        m_startY = start.y;
    }
    // Without this reset, a rerun whose first progress equals the previous run's last would skip
    // that step.
    m_lastProgress = -1;
}

void ShakeEfx::update(double progress) {
    auto target = getTarget();
    if (!target || progress == m_lastProgress) return;
    m_lastProgress = progress;
    const float dx = fgRangeRand(-m_strengthX, m_strengthX);
    const float dy = fgRangeRand(-m_strengthY, m_strengthY);
    target->setPosition({m_startX + dx, m_startY + dy});
}

void ShakeEfx::onStop() {
    if (auto target = getTarget()) target->setPosition({m_startX, m_startY});
}
