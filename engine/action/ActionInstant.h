// The base of actions that happen at one moment: duration 0, done in the step that reaches them.
#pragma once

#include "engine/action/FiniteTimeAction.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    void update(double) final { execute(); }

protected:
    ActionInstant() : FiniteTimeAction(0) {}

    // What the action does; runs once per start.
    virtual void execute() = 0;
};

}  // namespace engine
