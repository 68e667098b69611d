/*
 * Moves a node along an offset by tracking the position it last set, so that shifts made by others
 * are kept.
 */
#include "engine/action/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<MoveBy> MoveBy::create(double duration, Vec2 offset) {
    return std::make_shared<MoveBy>(duration, offset);
}

void MoveBy::onStart() {
    // Both are set, so that the first update sees no foreign shift.
    if (auto target = getTarget()) m_start = m_previous = target->getPosition();
}

void MoveBy::update(double progress) {
    auto target = getTarget();
    if (!target) return;
    // Whatever moved the node since our last update moves our path with it.
    m_start = m_start + (target->getPosition() - m_previous);
    // Offset 10, pushed from 5 to 8 at halfway: the start becomes 3 and the end 13.
    const Vec2 position = m_start + m_offset * static_cast<float>(progress);
    target->setPosition(position);
    m_previous = position;
}

std::shared_ptr<Action> MoveBy::clone() const {
    return create(getDuration(), m_offset);
}

std::shared_ptr<Action> MoveBy::reverse() const {
    return create(getDuration(), Vec2{} - m_offset);
}

}  // namespace engine
