#include "engine/action/RemoveSelf.h"

#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<RemoveSelf> RemoveSelf::create() {
    return std::make_shared<RemoveSelf>();
}

void RemoveSelf::execute() {
    if (auto target = getTarget()) target->removeFromParent();
}

std::shared_ptr<Action> RemoveSelf::clone() const {
    return create();
}

std::shared_ptr<Action> RemoveSelf::reverse() const {
    return create();
}

}  // namespace engine
