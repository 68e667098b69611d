/*
 * Binds an action to its target and decides whether it may advance; stop() sets its flag before
 * onStop(), so a nested stop() returns at once.
 */
#include "engine/scene/Action.h"

#include "engine/scene/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    m_target = target ? target->weak_from_this() : std::weak_ptr<Node>();
    m_targetIdentity = target;
    m_stopped = false;
    onStart();
}

void Action::stop() {
    if (m_stopped) return;
    m_stopped = true;
    onStop();
}

bool Action::isHalted() const {
    if (m_stopped) return true;
    const std::shared_ptr<Node> target = m_target.lock();
    return !target || !target->isRunning();
}

}  // namespace engine
