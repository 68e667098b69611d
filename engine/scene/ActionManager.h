// The running actions of all nodes, advanced by the frame step. Nodes use it through
// Node::runAction & co.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    // Starts the action on the node now. An action already running is refused (logged): run a
    // clone() instead.
    void run(Node& node, std::shared_ptr<Action> action);
    void stop(const Node& node, const std::shared_ptr<Action>& action);
    void stopAll(const Node& node);
    void stopByTag(const Node& node, int tag);  // the first match
    std::shared_ptr<Action> getByTag(const Node& node, int tag) const;
    size_t countFor(const Node& node) const;

    // Advances the actions of running nodes by dt, in the order they were started. Actions
    // started during the tick take their first step in the next one.
    void tick(double dt);

    // Stops and drops every action.
    void clear();

private:
    void pruneIfIdle();

    std::vector<std::shared_ptr<Action>> m_actions;
    int m_tickDepth = 0;
};

}  // namespace engine
