// The timers of all nodes, fired by the frame step. Nodes use it through Node::schedule & co.;
// an object that is not a node (a network client) schedules here directly with its owner handle.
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

    // A timer of an object that is not in the scene tree: it ticks in every frame step whatever
    // scene runs, and ends when unscheduled or when the owner expires, so the callback may capture
    // the owner's `this`; the owner is kept alive while the callback runs. Same key rule as above.
    void schedule(std::weak_ptr<const void> owner, Callback callback, double interval, const std::string& key,
                  bool once);
    void unschedule(const void* owner, const std::string& key);
    bool isScheduled(const void* owner, const std::string& key) const;

    // As ActionManager's: timers scheduled between beginFrame() and the end of tick() start with
    // the next frame, whose dt is the first time they live through.
    void beginFrame();
    void endFrame();

    // Advances the timers of running nodes by dt and fires the due ones, timer by timer in the
    // order they were scheduled. Timers scheduled during the frame or the tick start with the next.
    void tick(double dt);

    // Drops every timer without firing it.
    void clear();

private:
    struct Timer {
        std::weak_ptr<const void> target;  // the node, or the owner of a timer outside the tree
        const void* owner = nullptr;       // identity only; valid while `target` has not expired
        const Node* node = nullptr;        // the same object when it is a node, else null
        std::string key;
        Callback callback;
        double interval = 0;
        double elapsed = 0;
        bool once = false;
        bool cancelled = false;
    };

    bool belongsTo(const Timer& timer, const void* owner, const Node* node) const;
    void add(std::weak_ptr<const void> target, const void* owner, const Node* node, Callback callback,
             double interval, const std::string& key, bool once);
    void cancel(Timer& timer);
    void pruneIfIdle();

    std::vector<std::shared_ptr<Timer>> m_timers;
    int m_tickDepth = 0;
    bool m_frameOpen = false;
    size_t m_frameStart = 0;  // timers that existed when the open frame began
};

}  // namespace engine
