// Runs actions one after another. Each starts exactly when the one before ends, however the
// frames fall, and instant ones run in the same step as the moment they mark.
#pragma once

#include <memory>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    // Null entries are skipped (logged).
    static std::shared_ptr<Sequence> create(std::vector<std::shared_ptr<FiniteTimeAction>> actions);
    explicit Sequence(std::vector<std::shared_ptr<FiniteTimeAction>> actions);

    // Children are driven forward in time: once one has ended it is not shown again.
    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    // The reversed children in the opposite order; none if a child has no reverse.
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;
    void onStop() override;

private:
    std::vector<std::shared_ptr<FiniteTimeAction>> m_actions;
    std::vector<double> m_ends;  // the moment each child ends, from the start of the sequence
    size_t m_current = 0;
    bool m_currentStarted = false;
};

}  // namespace engine
