/*
 * Blends the node's position between the one read at the start and a fixed end, overwriting what
 * others set meanwhile.
 */
#include "engine/action/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<MoveTo> MoveTo::create(double duration, Vec2 position) {
    return std::make_shared<MoveTo>(duration, position);
}

// Read at each start, so a repeated run departs from wherever the node is then.
void MoveTo::onStart() {
    if (auto target = getTarget()) m_start = target->getPosition();
}

void MoveTo::update(double progress) {
    if (auto target = getTarget()) {
        // Weighted this way, progress 1 lands exactly on the end point.
        const auto p = static_cast<float>(progress);
        target->setPosition(m_start * (1 - p) + m_end * p);
    }
}

std::shared_ptr<Action> MoveTo::clone() const {
    return create(getDuration(), m_end);
}

}  // namespace engine
