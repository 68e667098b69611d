// Waits; in a sequence, the time between two steps.
#pragma once

#include <memory>

#include "engine/action/ActionInterval.h"

namespace engine {

class Delay : public ActionInterval {
public:
    static std::shared_ptr<Delay> create(double seconds);
    explicit Delay(double seconds) : ActionInterval(seconds) {}

    void update(double) override {}
    std::shared_ptr<Action> clone() const override;
    std::shared_ptr<Action> reverse() const override;
};

}  // namespace engine
