// An action of known duration, driven by progress. Sequences, spawns, repeats and eases hold
// finite actions and drive them through update().
#pragma once

#include <memory>

#include "engine/scene/Action.h"

namespace engine {

class FiniteTimeAction : public Action {
public:
    // Seconds; 0 for an instant action.
    double getDuration() const { return m_duration; }

    // Shows the state at `progress` of the duration: 0 the start, 1 the end; eases may pass
    // beyond both. Called only after onStart(); composites may call it several times per frame.
    virtual void update(double progress) = 0;

    void startWithTarget(Node* target) final;
    // A zero duration finishes in the first step, handing the whole dt on.
    double step(double dt) final;
    bool isDone() const final { return m_done; }

    // clone() and reverse() of a finite action return a finite action (reverse may return null);
    // this narrows their result back to it. Null stays null.
    static std::shared_ptr<FiniteTimeAction> asFinite(std::shared_ptr<Action> action);

protected:
    explicit FiniteTimeAction(double duration);

private:
    double m_duration;
    double m_elapsed = 0;
    bool m_done = false;
};

}  // namespace engine
