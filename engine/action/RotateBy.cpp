/*
 * Turns a node from the angle read at the start by a share of the total angle, setting the
 * rotation outright, so turns made by others meanwhile are overwritten.
 */
#include "engine/action/RotateBy.h"

#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<RotateBy> RotateBy::create(double duration, float degrees) {
    return std::make_shared<RotateBy>(duration, degrees);
}

void RotateBy::onStart() {
    if (auto target = getTarget()) m_start = target->getRotation();
}

void RotateBy::update(double progress) {
    if (auto target = getTarget()) target->setRotation(m_start + m_degrees * static_cast<float>(progress));
}

std::shared_ptr<Action> RotateBy::clone() const {
    return create(getDuration(), m_degrees);
}

// Turns back from the angle found when it starts.
std::shared_ptr<Action> RotateBy::reverse() const {
    return create(getDuration(), -m_degrees);
}

}  // namespace engine
