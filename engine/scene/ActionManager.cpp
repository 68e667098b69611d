#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionManager::run(Node& node, std::shared_ptr<Action> action) {
    if (!action) {
        log("Node::runAction: null action");
        return;
    }
    if (node.weak_from_this().expired()) {
        log("Node::runAction: the node is not owned by a std::shared_ptr; create it with create() or "
            "std::make_shared first");
        return;
    }
    if (!action->isStopped()) {
        log("Node::runAction: the action is already running; run a clone() of it");
        return;
    }
    action->startWithTarget(&node);
    m_actions.push_back(std::move(action));
}

void ActionManager::stop(const Node& node, const std::shared_ptr<Action>& action) {
    if (!action || !action->hasTarget(node)) return;
    if (std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) return;
    action->stop();
    pruneIfIdle();
}

void ActionManager::stopAll(const Node& node) {
    // stop() runs hooks that may start or stop other actions.
    const auto actions = m_actions;
    for (const auto& action : actions) {
        if (action->hasTarget(node)) action->stop();
    }
    pruneIfIdle();
}

void ActionManager::stopByTag(const Node& node, int tag) {
    if (auto action = getByTag(node, tag)) {
        action->stop();
        pruneIfIdle();
    }
}

std::shared_ptr<Action> ActionManager::getByTag(const Node& node, int tag) const {
    for (const auto& action : m_actions) {
        if (!action->isStopped() && action->getTag() == tag && action->hasTarget(node)) return action;
    }
    return nullptr;
}

size_t ActionManager::countFor(const Node& node) const {
    return static_cast<size_t>(std::count_if(m_actions.begin(), m_actions.end(), [&](const auto& action) {
        return !action->isStopped() && action->hasTarget(node);
    }));
}

void ActionManager::beginFrame() {
    if (m_frameOpen) return;
    m_frameOpen = true;
    // Nothing is pruned while the frame is open, so the first m_frameStart entries stay the ones
    // that existed when it began.
    ++m_tickDepth;
    m_frameStart = m_actions.size();
}

void ActionManager::endFrame() {
    if (!m_frameOpen) return;
    m_frameOpen = false;
    --m_tickDepth;
    pruneIfIdle();
}

void ActionManager::tick(double dt) {
    ++m_tickDepth;
    // Callbacks may start and stop actions and remove nodes: walk a copy, check each again.
    const size_t count = m_frameOpen ? std::min(m_frameStart, m_actions.size()) : m_actions.size();
    const std::vector<std::shared_ptr<Action>> actions(
        m_actions.begin(), m_actions.begin() + static_cast<std::ptrdiff_t>(count));
    for (const auto& action : actions) {
        if (action->isStopped()) continue;
        // Held for the whole step, so a callback that removes the node cannot free it under us.
        const std::shared_ptr<Node> target = action->getTarget();
        if (!target) {
            action->stop();
            continue;
        }
        if (!target->isRunning()) continue;
        action->step(dt);
        if (action->isDone()) action->stop();
    }
    --m_tickDepth;
    pruneIfIdle();
}

void ActionManager::clear() {
    // A stop hook may start another action; that one goes too.
    while (!m_actions.empty()) {
        auto actions = std::move(m_actions);
        m_actions.clear();
        for (const auto& action : actions)
            action->stop();
    }
}

void ActionManager::pruneIfIdle() {
    if (m_tickDepth > 0) return;
    std::erase_if(m_actions, [](const auto& action) { return action->isStopped(); });
}

}  // namespace engine
