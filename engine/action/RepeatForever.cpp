/*
 * Restarts an inner action whenever it ends, passing the unused part of the frame to the next run.
 * It has no end of its own; stopping it stops the inner action too.
 */
#include "engine/action/RepeatForever.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace engine {

std::shared_ptr<RepeatForever> RepeatForever::create(std::shared_ptr<FiniteTimeAction> action) {
    return std::make_shared<RepeatForever>(std::move(action));
}

RepeatForever::RepeatForever(std::shared_ptr<FiniteTimeAction> action) : m_inner(std::move(action)) {
    if (!m_inner) log("RepeatForever: null action; the repeat does nothing");
}

void RepeatForever::onStart() {
    if (m_inner) m_inner->startWithTarget(getTarget().get());
}

// Returns 0 because an endless action leaves no time over.
double RepeatForever::step(double dt) {
    if (!m_inner) return 0;
    // Each run gets what the previous one left of the frame, so the runs never drift.
    double left = m_inner->step(dt);
    // With a 0.1 second action and dt 0.25, two runs finish here and a third is left halfway.
    while (m_inner->isDone() && !isHalted()) {
        m_inner->stop();
        m_inner->startWithTarget(getTarget().get());
        // A run this short uses up hardly any time, so without the break the loop could spin on.
        if (m_inner->getDuration() <= kTimeEpsilon) break;  // one empty run per frame, not endless
        left = m_inner->step(left);
    }
    return 0;
}

void RepeatForever::onStop() {
    if (m_inner) m_inner->stop();
}

std::shared_ptr<Action> RepeatForever::clone() const {
    return create(m_inner ? FiniteTimeAction::asFinite(m_inner->clone()) : nullptr);
}

std::shared_ptr<Action> RepeatForever::reverse() const {
    auto back = m_inner ? FiniteTimeAction::asFinite(m_inner->reverse()) : nullptr;
    return back ? create(std::move(back)) : nullptr;
}

}  // namespace engine
