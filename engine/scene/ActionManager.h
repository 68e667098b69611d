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

    // A frame step's dt is time that passed before the frame's tasks and timers ran, so an action
    // they start has not lived through it: actions started between beginFrame() and the end of
    // tick() take their first step in the next frame (a reply that starts a one-second delay sees
    // it end one second of frames later, not one frame sooner). endFrame() closes the frame.
    void beginFrame();
    void endFrame();

    // Advances the actions of running nodes by dt, in the order they were started. Actions
    // started during the frame (see above) or during the tick take their first step in the next.
    void tick(double dt);

    // Stops and drops every action.
    void clear();

private:
    void pruneIfIdle();

    std::vector<std::shared_ptr<Action>> m_actions;
    int m_tickDepth = 0;
    bool m_frameOpen = false;
    size_t m_frameStart = 0;  // actions that existed when the open frame began
};

}  // namespace engine
