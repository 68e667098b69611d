// Runs an action again and again until stopped. Each run starts exactly where the previous ended;
// a run of zero duration happens once per frame.
#pragma once

#include <memory>

#include "engine/action/FiniteTimeAction.h"
#include "engine/scene/Action.h"

namespace engine {

class RepeatForever : public Action {
public:
    static std::shared_ptr<RepeatForever> create(std::shared_ptr<FiniteTimeAction> action);
    explicit RepeatForever(std::shared_ptr<FiniteTimeAction> action);

    double step(double dt) override;
    bool isDone() const override { return false; }
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;

protected:
    void onStart() override;
    void onStop() override;

private:
    std::shared_ptr<FiniteTimeAction> m_inner;
};

}  // namespace engine
