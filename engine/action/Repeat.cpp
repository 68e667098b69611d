/*
 * Drives an inner action through a fixed number of runs from a single progress value. Each update
 * works out how many runs should be over by now, finishes those still owed, then shows the current
 * run at its own progress. The count of completed runs only grows between starts.
 */
#include "engine/action/Repeat.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace engine {

std::shared_ptr<Repeat> Repeat::create(std::shared_ptr<FiniteTimeAction> action, unsigned times) {
    return std::make_shared<Repeat>(std::move(action), times);
}

// The duration is read from the parameter before it is moved into the member; the base is
// initialised first.
Repeat::Repeat(std::shared_ptr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(action ? action->getDuration() * times : 0), m_inner(std::move(action)), m_times(times) {
    if (!m_inner) log("Repeat: null action; the repeat does nothing");
}

void Repeat::onStart() {
    m_completed = 0;
    m_innerStarted = false;
}

void Repeat::update(double progress) {
    if (!m_inner) return;
    const double period = m_inner->getDuration();
    // From the moment in the whole repeat, not by chaining runs, so that nothing drifts.
    const double now = progress * getDuration();
    // Stands for an inner action of zero duration at progress 1: all its runs happen then, and
    // none before.
    unsigned due = m_times;
    if (period > 0) {
        // Clamped below too: an ease that dips under 0 must not wrap the count.
        due = static_cast<unsigned>(
            std::clamp(std::floor((now + kTimeEpsilon) / period), 0.0, static_cast<double>(m_times)));
    } else if (progress < 1) {
        due = 0;
    }
    // With 3 runs of 1 second, a jump to 2.4 seconds finishes two runs here and shows the third at
    // 0.4 below.
    while (m_completed < due) {
        if (!m_innerStarted) m_inner->startWithTarget(getTarget().get());
        m_inner->update(1.0);
        m_inner->stop();
        m_innerStarted = false;
        ++m_completed;
        if (isHalted()) return;
    }
    if (m_completed < m_times && period > 0) {
        if (!m_innerStarted) {
            m_inner->startWithTarget(getTarget().get());
            m_innerStarted = true;
        }
        // The tolerance can count a run as over slightly early, which would make this negative.
        m_inner->update(std::max(0.0, (now - m_completed * period) / period));
    }
}

void Repeat::onStop() {
    if (m_inner && m_innerStarted) m_inner->stop();
    m_innerStarted = false;
}

std::shared_ptr<Action> Repeat::clone() const {
    return create(m_inner ? asFinite(m_inner->clone()) : nullptr, m_times);
}

std::shared_ptr<Action> Repeat::reverse() const {
    auto back = m_inner ? asFinite(m_inner->reverse()) : nullptr;
    return back ? create(std::move(back), m_times) : nullptr;
}

}  // namespace engine
