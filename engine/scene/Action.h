// The base of everything a node runs over time. The concrete actions live in engine/action; the
// base is here because nodes start actions and the frame step advances them.
#pragma once

#include <memory>

namespace engine {

class Node;

class Action {
public:
    static constexpr int kInvalidTag = -1;

    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Binds the target, held weakly, and starts from the beginning. An action that ended may be
    // started again. Custom actions capture their start values in onStart().
    virtual void startWithTarget(Node* target);

    // Advances by dt seconds. Returns the part of dt left once the action finished within it
    // (0 while it runs), so that whatever follows starts exactly on time.
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;

    // Ends the action, finished or not: it is not advanced again until started again. onStop()
    // runs once. Node::stopAction and friends call this.
    void stop();
    // True before the first start and after stop().
    bool isStopped() const { return m_stopped; }

    // A fresh, unstarted copy.
    virtual std::shared_ptr<Action> clone() const = 0;
    // The action played backwards, unstarted; null for one that has none (an absolute one such
    // as MoveTo: build the way back explicitly).
    virtual std::shared_ptr<Action> reverse() const = 0;

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

    // Empty when unstarted or once the node is gone.
    std::shared_ptr<Node> getTarget() const { return m_target.lock(); }
    bool hasTarget(const Node& node) const { return m_targetIdentity == &node && !m_target.expired(); }

protected:
    Action() = default;

    // After the target was bound; it may be null when the node is already gone.
    virtual void onStart() {}
    // From stop(); the target may already be gone.
    virtual void onStop() {}

    // Whether to stop advancing now: stopped, or the target gone or out of the running scene
    // (a callback removed it). Composites check it between their children.
    bool isHalted() const;

private:
    std::weak_ptr<Node> m_target;
    const Node* m_targetIdentity = nullptr;  // compared only while m_target lives
    int m_tag = kInvalidTag;
    bool m_stopped = true;
};

}  // namespace engine
