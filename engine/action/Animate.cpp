#include "engine/action/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/action/FrameTarget.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

std::shared_ptr<Animate> Animate::create(Animation animation) {
    return std::make_shared<Animate>(std::move(animation));
}

Animate::Animate(Animation animation)
    : ActionInterval(animation.getDuration()), m_animation(std::move(animation)) {
    m_animation.loops = std::max(1u, m_animation.loops);
}

FrameTarget* Animate::frameTarget() const {
    // Non-null only when the lock succeeded, so the node has other owners; nothing between this
    // call and the use of the pointer releases them.
    return dynamic_cast<FrameTarget*>(getTarget().get());
}

void Animate::onStart() {
    m_showing = false;
    FrameTarget* target = frameTarget();
    if (!target) {
        if (getTarget()) log("Animate: the target does not implement engine::FrameTarget; nothing is shown");
        return;
    }
    m_originalFrame = target->getDisplayFrameName();
}

void Animate::update(double progress) {
    const size_t frames = m_animation.frameNames.size();
    FrameTarget* target = frameTarget();
    if (frames == 0 || !target) return;
    const size_t total = frames * m_animation.loops;
    // Frame k shows from k/total of the run; the tolerance keeps a boundary reached by summed
    // frame times (0.99999999 of a frame) from showing the previous frame once more.
    const double position = std::clamp(progress, 0.0, 1.0) * static_cast<double>(total) + 1e-6;
    const size_t index = std::min(total - 1, static_cast<size_t>(position));
    if (m_showing && index == m_shownIndex) return;
    m_shownIndex = index;
    m_showing = true;
    target->setDisplayFrameName(m_animation.frameNames[index % frames]);
}

void Animate::onStop() {
    if (!m_animation.restoreOriginalFrame) return;
    if (FrameTarget* target = frameTarget()) target->setDisplayFrameName(m_originalFrame);
}

std::shared_ptr<Action> Animate::clone() const {
    return create(m_animation);
}

std::shared_ptr<Action> Animate::reverse() const {
    Animation reversed = m_animation;
    std::reverse(reversed.frameNames.begin(), reversed.frameNames.end());
    return create(std::move(reversed));
}

}  // namespace engine
