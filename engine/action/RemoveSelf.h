// Removes the target from its parent; in a sequence, at the moment it is reached.
#pragma once

#include <memory>

#include "engine/action/ActionInstant.h"

namespace engine {

class RemoveSelf : public ActionInstant {
public:
    static std::shared_ptr<RemoveSelf> create();
    // Waits `seconds`, then removes the target: the life of a picture shown for a while.
    static std::shared_ptr<FiniteTimeAction> after(double seconds);

    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;  // removes too

protected:
    void execute() override;
};

}  // namespace engine
