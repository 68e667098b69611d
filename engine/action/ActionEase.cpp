/*
 * Start, stop and progress are passed on to the inner action, with progress bent by ease() on the
 * way.
 */
#include "engine/action/ActionEase.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// The base is initialised first, so the duration is read before inner is moved from.
ActionEase::ActionEase(std::shared_ptr<FiniteTimeAction> inner)
    : ActionInterval(inner ? inner->getDuration() : 0), m_inner(std::move(inner)) {
    if (!m_inner) log("Ease: null inner action; the ease does nothing");
}

void ActionEase::onStart() {
    if (m_inner) m_inner->startWithTarget(getTarget().get());
}

void ActionEase::onStop() {
    if (m_inner) m_inner->stop();
}

void ActionEase::update(double progress) {
    if (m_inner) m_inner->update(ease(progress));
}

}  // namespace engine
