/*
 * Blends a node's scale from the values read at the start to fixed end values, each axis on its
 * own.
 */
#include "engine/action/ScaleTo.h"

#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<ScaleTo> ScaleTo::create(double duration, float scale) {
    return std::make_shared<ScaleTo>(duration, scale, scale);
}

std::shared_ptr<ScaleTo> ScaleTo::create(double duration, float scaleX, float scaleY) {
    return std::make_shared<ScaleTo>(duration, scaleX, scaleY);
}

// Reading here rather than at creation lets earlier actions change the scale first.
void ScaleTo::onStart() {
    if (auto target = getTarget()) {
        m_startX = target->getScaleX();
        m_startY = target->getScaleY();
    }
}

void ScaleTo::update(double progress) {
    if (auto target = getTarget()) {
        const auto p = static_cast<float>(progress);
        // From 1 to 3 at progress 0.25 this gives 0.75 + 0.75 = 1.5.
        target->setScaleX(m_startX * (1 - p) + m_endX * p);
        target->setScaleY(m_startY * (1 - p) + m_endY * p);
    }
}

std::shared_ptr<Action> ScaleTo::clone() const {
    return create(getDuration(), m_endX, m_endY);
}

}  // namespace engine
