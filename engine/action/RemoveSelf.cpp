/*
 * Takes the target out of its parent as an instant step, alone or after a wait.
 */
#include "engine/action/RemoveSelf.h"

#include "engine/action/Delay.h"
#include "engine/action/Sequence.h"
#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<RemoveSelf> RemoveSelf::create() {
    return std::make_shared<RemoveSelf>();
}

std::shared_ptr<FiniteTimeAction> RemoveSelf::after(double seconds) {
    return Sequence::create({Delay::create(seconds), create()});
}

// Does nothing when the target is already gone.
void RemoveSelf::execute() {
    if (auto target = getTarget()) target->removeFromParent();
}

std::shared_ptr<Action> RemoveSelf::clone() const {
    return create();
}

// Removal has no opposite, so a reversed sequence still removes the node.
std::shared_ptr<Action> RemoveSelf::reverse() const {
    return create();
}

}  // namespace engine
