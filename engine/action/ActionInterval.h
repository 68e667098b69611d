// The base of actions that take time. A custom one overrides onStart() to capture where it
// starts, update(progress) to show a moment, and clone() and reverse().
#pragma once

#include "engine/action/FiniteTimeAction.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
protected:
    explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
};

}  // namespace engine
