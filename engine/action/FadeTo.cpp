/*
 * Blends the node's opacity from the value read at the start to a fixed end, with two variants
 * that fix the end at 255 and 0 and are each other's reverse.
 */
#include "engine/action/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<FadeTo> FadeTo::create(double duration, uint8_t opacity) {
    return std::make_shared<FadeTo>(duration, opacity);
}

void FadeTo::onStart() {
    if (auto target = getTarget()) m_start = target->getOpacity();
}

void FadeTo::update(double progress) {
    auto target = getTarget();
    if (!target) return;
    // Eases may overshoot; opacity cannot.
    const double value = m_start + (static_cast<double>(m_end) - m_start) * progress;
    // Clamped before the cast, which would wrap: from 0 to 255 at progress 1.1 the value rounds to
    // 281 and is held at 255.
    target->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

std::shared_ptr<Action> FadeTo::clone() const {
    return create(getDuration(), m_end);
}

std::shared_ptr<FadeIn> FadeIn::create(double duration) {
    return std::make_shared<FadeIn>(duration);
}

std::shared_ptr<Action> FadeIn::clone() const {
    return create(getDuration());
}

// Ends at 0, not at the opacity the node had before the fade in.
std::shared_ptr<Action> FadeIn::reverse() const {
    return FadeOut::create(getDuration());
}

std::shared_ptr<FadeOut> FadeOut::create(double duration) {
    return std::make_shared<FadeOut>(duration);
}

std::shared_ptr<Action> FadeOut::clone() const {
    return create(getDuration());
}

std::shared_ptr<Action> FadeOut::reverse() const {
    return FadeIn::create(getDuration());
}

}  // namespace engine
