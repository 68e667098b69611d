// Runs an action a number of times in a row. Each run starts exactly where the previous ended,
// so a hundred runs end at a hundred times the duration.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

class Repeat : public ActionInterval {
public:
    static std::shared_ptr<Repeat> create(std::shared_ptr<FiniteTimeAction> action, unsigned times);
    Repeat(std::shared_ptr<FiniteTimeAction> action, unsigned times);

    void update(double progress) override;
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;
    void onStop() override;

private:
    std::shared_ptr<FiniteTimeAction> m_inner;
    unsigned m_times;
    unsigned m_completed = 0;
    bool m_innerStarted = false;
};

}  // namespace engine
