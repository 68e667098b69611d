#include "engine/action/Sequence.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

std::vector<std::shared_ptr<FiniteTimeAction>> withoutNulls(
    std::vector<std::shared_ptr<FiniteTimeAction>> actions) {
    if (std::erase(actions, nullptr) > 0) log("Sequence: null action skipped");
    return actions;
}

// Summed in the same order as the ends of the children, so that the last end is the duration.
double totalDuration(const std::vector<std::shared_ptr<FiniteTimeAction>>& actions) {
    double total = 0;
    for (const auto& action : actions) {
        if (action) total += action->getDuration();
    }
    return total;
}

}  // namespace

std::shared_ptr<Sequence> Sequence::create(std::vector<std::shared_ptr<FiniteTimeAction>> actions) {
    return std::make_shared<Sequence>(std::move(actions));
}

Sequence::Sequence(std::vector<std::shared_ptr<FiniteTimeAction>> actions)
    : ActionInterval(totalDuration(actions)), m_actions(withoutNulls(std::move(actions))) {
    double end = 0;
    for (const auto& action : m_actions) {
        end += action->getDuration();
        m_ends.push_back(end);
    }
}

void Sequence::onStart() {
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::update(double progress) {
    // The moment in the sequence, rather than time handed from child to child, so that rounding
    // does not pile up over the children.
    const double now = progress * getDuration();
    while (m_current < m_actions.size()) {
        FiniteTimeAction& action = *m_actions[m_current];
        if (!m_currentStarted) {
            action.startWithTarget(getTarget().get());
            m_currentStarted = true;
        }
        const double end = m_ends[m_current];
        const double duration = action.getDuration();
        if (now < end - kTimeEpsilon) {
            action.update(std::max(0.0, (now - (end - duration)) / duration));
            return;
        }
        action.update(1.0);
        action.stop();
        ++m_current;
        m_currentStarted = false;
        // A child may have stopped us or removed the node; the rest waits (or never comes).
        if (isHalted()) return;
    }
}

void Sequence::onStop() {
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
}

std::shared_ptr<Action> Sequence::clone() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> copies;
    for (const auto& action : m_actions)
        copies.push_back(asFinite(action->clone()));
    return create(std::move(copies));
}

std::shared_ptr<Action> Sequence::reverse() const {
    std::vector<std::shared_ptr<FiniteTimeAction>> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        auto back = asFinite((*it)->reverse());
        if (!back) return nullptr;
        reversed.push_back(std::move(back));
    }
    return create(std::move(reversed));
}

}  // namespace engine
