/*
 * Drives several actions from one shared clock. All children start together; each update turns the
 * overall progress into seconds and then into each child's own progress. A child that reaches its
 * end is stopped at once and flagged, so later updates and the final stop pass it over.
 */
#include "engine/action/Spawn.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

// Must tolerate nulls, since it runs before the constructor body erases them.
double longestDuration(const std::vector<std::shared_ptr<FiniteTimeAction>>& actions) {
    double longest = 0;
    for (const auto& action : actions) {
        if (action) longest = std::max(longest, action->getDuration());
    }
    return longest;
}

}  // namespace

std::shared_ptr<Spawn> Spawn::create(std::vector<std::shared_ptr<FiniteTimeAction>> actions) {
    return std::make_shared<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<std::shared_ptr<FiniteTimeAction>> actions)
    : ActionInterval(longestDuration(actions)), m_actions(std::move(actions)) {
    if (std::erase(m_actions, nullptr) > 0) log("Spawn: null action skipped");
}

void Spawn::onStart() {
    // Sized to the children and cleared, so the spawn can run again.
    m_finished.assign(m_actions.size(), false);
    for (const auto& action : m_actions)
        action->startWithTarget(getTarget().get());
}

void Spawn::update(double progress) {
    const double now = progress * getDuration();
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction& action = *m_actions[i];
        const double duration = action.getDuration();
        // With children of 1 and 2 seconds, progress 0.5 is second 1 and ends the first child.
        if (now >= duration - kTimeEpsilon) {
            action.update(1.0);
            action.stop();
            m_finished[i] = true;
        } else {
            action.update(now / duration);
        }
        // A child's update may have halted the spawn; the remaining children must not be driven
        // then.
        if (isHalted()) return;
    }
}

void Spawn::onStop() {
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // Finished children were already stopped in update(). The size check covers a stop before
        // any start.
        if (i < m_finished.size() && !m_finished[i]) m_actions[i]->stop();
    }
}

std::shared_ptr<Action> Spawn::clone() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> copies;
    for (const auto& action : m_actions)
        copies.push_back(asFinite(action->clone()));
    return create(std::move(copies));
}

// Reversed children also start together: a 1 second child beside a 2 second one runs in the first
// second, not the last.
std::shared_ptr<Action> Spawn::reverse() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> reversed;
    for (const auto& action : m_actions) {
        auto back = asFinite(action->reverse());
        if (!back) return nullptr;
        reversed.push_back(std::move(back));
    }
    return create(std::move(reversed));
}

}  // namespace engine
