#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"

namespace engine {

bool Scheduler::belongsTo(const Timer& timer, const void* owner, const Node* node) const {
    return !timer.cancelled && timer.owner == owner && timer.node == node && !timer.target.expired();
}

void Scheduler::cancel(Timer& timer) {
    // Flagged, not erased: the timer may be the one whose callback is running, and the tick's copy
    // of the list keeps it (and so the callback) alive until the tick is over.
    timer.cancelled = true;
}

void Scheduler::add(std::weak_ptr<const void> target, const void* owner, const Node* node, Callback callback,
                    double interval, const std::string& key, bool once) {
    for (auto& timer : m_timers) {
        if (belongsTo(*timer, owner, node) && timer->key == key) cancel(*timer);
    }
    auto timer = std::make_shared<Timer>();
    timer->target = std::move(target);
    timer->owner = owner;
    timer->node = node;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0, interval);
    timer->once = once;
    m_timers.push_back(std::move(timer));
    pruneIfIdle();
}

void Scheduler::schedule(Node& node, Callback callback, double interval, const std::string& key, bool once) {
    VANTOR_ASSERT_MAIN_THREAD();
    std::weak_ptr<Node> weak = node.weak_from_this();
    if (weak.expired()) {
        log("Node::schedule(\"%s\"): the node is not owned by a std::shared_ptr; create it with create() or "
            "std::make_shared first",
            key.c_str());
        return;
    }
    if (!callback) {
        log("Node::schedule(\"%s\"): empty callback", key.c_str());
        return;
    }
    add(std::move(weak), &node, &node, std::move(callback), interval, key, once);
}

void Scheduler::schedule(std::weak_ptr<const void> owner, Callback callback, double interval,
                         const std::string& key, bool once) {
    VANTOR_ASSERT_MAIN_THREAD();
    const std::shared_ptr<const void> alive = owner.lock();
    if (!alive) {
        log("Scheduler::schedule(\"%s\"): the owner is not alive in a std::shared_ptr; pass weak_from_this() "
            "of "
            "an object made with std::make_shared",
            key.c_str());
        return;
    }
    if (!callback) {
        log("Scheduler::schedule(\"%s\"): empty callback", key.c_str());
        return;
    }
    add(std::move(owner), alive.get(), nullptr, std::move(callback), interval, key, once);
}

void Scheduler::unschedule(const Node& node, const std::string& key) {
    VANTOR_ASSERT_MAIN_THREAD();
    for (auto& timer : m_timers) {
        if (belongsTo(*timer, &node, &node) && timer->key == key) cancel(*timer);
    }
    pruneIfIdle();
}

void Scheduler::unschedule(const void* owner, const std::string& key) {
    VANTOR_ASSERT_MAIN_THREAD();
    for (auto& timer : m_timers) {
        if (belongsTo(*timer, owner, nullptr) && timer->key == key) cancel(*timer);
    }
    pruneIfIdle();
}

void Scheduler::unscheduleAll(const Node& node) {
    VANTOR_ASSERT_MAIN_THREAD();
    for (auto& timer : m_timers) {
        if (belongsTo(*timer, &node, &node)) cancel(*timer);
    }
    pruneIfIdle();
}

bool Scheduler::isScheduled(const Node& node, const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& timer) {
        return belongsTo(*timer, &node, &node) && timer->key == key;
    });
}

bool Scheduler::isScheduled(const void* owner, const std::string& key) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const auto& timer) {
        return belongsTo(*timer, owner, nullptr) && timer->key == key;
    });
}

void Scheduler::beginFrame() {
    if (m_frameOpen) return;
    m_frameOpen = true;
    // Nothing is pruned while the frame is open, so the first m_frameStart entries stay the ones
    // that existed when it began.
    ++m_tickDepth;
    m_frameStart = m_timers.size();
}

void Scheduler::endFrame() {
    if (!m_frameOpen) return;
    m_frameOpen = false;
    --m_tickDepth;
    pruneIfIdle();
}

void Scheduler::tick(double dt) {
    VANTOR_ASSERT_MAIN_THREAD();
    ++m_tickDepth;
    // Callbacks may schedule, unschedule and remove nodes: walk a copy, check each timer again.
    const size_t count = m_frameOpen ? std::min(m_frameStart, m_timers.size()) : m_timers.size();
    const std::vector<std::shared_ptr<Timer>> timers(m_timers.begin(),
                                                     m_timers.begin() + static_cast<std::ptrdiff_t>(count));
    for (const auto& timer : timers) {
        if (timer->cancelled) continue;
        // Held for the whole firing: the callback may drop the last other reference to its owner.
        const std::shared_ptr<const void> target = timer->target.lock();
        if (!target) {
            cancel(*timer);
            continue;
        }
        const Node* node = timer->node;
        const auto running = [node] { return !node || node->isRunning(); };
        if (!running()) continue;
        if (timer->interval <= 0) {
            if (timer->once) cancel(*timer);
            timer->callback(dt);
            continue;
        }
        timer->elapsed += dt;
        // One firing per interval that ended, each told the interval it closes, so that a long
        // frame neither loses firings nor shifts the ones after it.
        while (!timer->cancelled && running() && timer->elapsed >= timer->interval - kTimeEpsilon) {
            timer->elapsed = std::max(0.0, timer->elapsed - timer->interval);
            if (timer->once) cancel(*timer);
            timer->callback(timer->interval);
        }
    }
    --m_tickDepth;
    pruneIfIdle();
}

void Scheduler::clear() {
    VANTOR_ASSERT_MAIN_THREAD();
    for (auto& timer : m_timers)
        cancel(*timer);
    m_timers.clear();
}

void Scheduler::pruneIfIdle() {
    if (m_tickDepth > 0) return;
    std::erase_if(m_timers, [](const auto& timer) { return timer->cancelled || timer->target.expired(); });
}

}  // namespace engine
