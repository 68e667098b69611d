/*
 * Scales a node from the scale read at the start to that scale times a factor, separately for each
 * axis.
 */
#include "engine/action/ScaleBy.h"

#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<ScaleBy> ScaleBy::create(double duration, float factor) {
    return std::make_shared<ScaleBy>(duration, factor, factor);
}

std::shared_ptr<ScaleBy> ScaleBy::create(double duration, float factorX, float factorY) {
    return std::make_shared<ScaleBy>(duration, factorX, factorY);
}

void ScaleBy::onStart() {
    if (auto target = getTarget()) {
        m_startX = target->getScaleX();
        m_startY = target->getScaleY();
    }
}

void ScaleBy::update(double progress) {
    if (auto target = getTarget()) {
        const auto p = static_cast<float>(progress);
        // From scale 2 with factor 3, halfway gives 1 + 3 = 4, and progress 1 gives 6.
        target->setScaleX(m_startX * (1 - p) + m_startX * m_factorX * p);
        target->setScaleY(m_startY * (1 - p) + m_startY * m_factorY * p);
    }
}

std::shared_ptr<Action> ScaleBy::clone() const {
    return create(getDuration(), m_factorX, m_factorY);
}

std::shared_ptr<Action> ScaleBy::reverse() const {
    // One zero factor is enough to rule out the way back, since its inverse would be infinite.
    if (m_factorX == 0 || m_factorY == 0) return nullptr;
    return create(getDuration(), 1 / m_factorX, 1 / m_factorY);
}

}  // namespace engine
