/*
 * Turns frame times into progress for update() and hands back the time left over at the end, which
 * lets a repeat start its next run inside the same frame.
 */
#include "engine/action/FiniteTimeAction.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Time.h"

namespace engine {

FiniteTimeAction::FiniteTimeAction(double duration) : m_duration(std::max(0.0, duration)) {}

void FiniteTimeAction::startWithTarget(Node* target) {
    m_elapsed = 0;
    m_done = false;
    Action::startWithTarget(target);
}

double FiniteTimeAction::step(double dt) {
    if (m_done) return dt;
    m_elapsed += dt;
    // Also catches a zero duration, so the division below does not meet 0.
    if (m_elapsed >= m_duration - kTimeEpsilon) {
        m_done = true;
        update(1.0);
        // With duration 1, elapsed 0.9 and dt 0.25, this returns 0.15.
        return std::max(0.0, m_elapsed - m_duration);
    }
    update(m_elapsed / m_duration);
    return 0;
}

std::shared_ptr<FiniteTimeAction> FiniteTimeAction::asFinite(std::shared_ptr<Action> action) {
    if (!action) return nullptr;
    auto finite = std::dynamic_pointer_cast<FiniteTimeAction>(std::move(action));
    if (!finite) log("FiniteTimeAction: clone() or reverse() of a finite action returned an endless one");
    return finite;
}

}  // namespace engine
