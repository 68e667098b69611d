// The timers of all nodes, fired by the frame step. Nodes use it through Node::schedule & co.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(double dt)>;

    // Replaces the node's timer of the same key. `once` fires a single time after `interval`.
    void schedule(Node& node, Callback callback, double interval, const std::string& key, bool once);
    void unschedule(const Node& node, const std::string& key);
    void unscheduleAll(const Node& node);
    bool isScheduled(const Node& node, const std::string& key) const;

    // Advances the timers of running nodes by dt and fires the due ones, timer by timer in the
    // order they were scheduled. Timers scheduled during the tick start with the next one.
    void tick(double dt);

    // Drops every timer without firing it.
    void clear();

private:
    struct Timer {
        std::weak_ptr<Node> node;
        const Node* owner = nullptr;  // identity only; valid while `node` has not expired
        std::string key;
        Callback callback;
        double interval = 0;
        double elapsed = 0;
        bool once = false;
        bool cancelled = false;
    };

    bool belongsTo(const Timer& timer, const Node& node) const;
    void cancel(Timer& timer);
    void pruneIfIdle();

    std::vector<std::shared_ptr<Timer>> m_timers;
    int m_tickDepth = 0;
};

}  // namespace engine
