/*
 * A wait has no direction, so reverse() builds a new delay of equal length, just as clone() does.
 */
#include "engine/action/Delay.h"

namespace engine {

std::shared_ptr<Delay> Delay::create(double seconds) {
    return std::make_shared<Delay>(seconds);
}

std::shared_ptr<Action> Delay::clone() const {
    return create(getDuration());
}

std::shared_ptr<Action> Delay::reverse() const {
    return create(getDuration());
}

}  // namespace engine
