// Contents
//   1. Listeners
//   2. Dispatch
#include "engine/event/TouchDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

TouchDispatcher& TouchDispatcher::instance() {
    static TouchDispatcher dispatcher;
    return dispatcher;
}

TouchDispatcher::TouchDispatcher() {
    // The director is created first, inside this call, and so outlives us; it only calls reset
    // handlers from reset(), never while being destroyed.
    Director::instance().addResetHandler([this] { reset(); });
}

// ---- 1. Listeners ------------------------------------------------------------------------------------

TouchDispatcher::ListenerId TouchDispatcher::addListener(Node& node, TouchListener listener) {
    VANTOR_ASSERT_MAIN_THREAD();
    std::weak_ptr<Node> weak = node.weak_from_this();
    if (weak.expired()) {
        log("TouchDispatcher::addListener: the node is not owned by a std::shared_ptr; create it with "
            "create() or std::make_shared first");
        return 0;
    }
    pruneDead();
    auto entry = std::make_shared<Entry>();
    entry->id = ++m_lastId;
    entry->node = std::move(weak);
    entry->owner = &node;
    entry->listener = std::move(listener);
    m_entries.push_back(entry);
    return entry->id;
}

bool TouchDispatcher::removeListener(ListenerId id) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e->id == id; });
    if (it == m_entries.end()) return false;
    // A listener whose node is gone went with it.
    const bool existed = !(*it)->removed && !(*it)->node.expired();
    // Flagged, not just unlinked: a dispatch in progress holds its own list of entries.
    (*it)->removed = true;
    m_entries.erase(it);
    return existed;
}

void TouchDispatcher::removeListeners(const Node& node) {
    VANTOR_ASSERT_MAIN_THREAD();
    for (auto& entry : m_entries) {
        if (entry->owner == &node && !entry->node.expired()) entry->removed = true;
    }
    pruneDead();
}

void TouchDispatcher::reset() {
    VANTOR_ASSERT_MAIN_THREAD();
    for (auto& entry : m_entries)
        entry->removed = true;
    m_entries.clear();
    m_claimers.clear();
    m_touching = false;
    m_touch = {};
}

void TouchDispatcher::pruneDead() {
    std::erase_if(m_entries, [](const auto& entry) { return entry->removed || entry->node.expired(); });
}

// ---- 2. Dispatch ---------------------------------------------------------------------------------------

std::shared_ptr<Node> TouchDispatcher::callableNode(const Entry& entry) {
    if (entry.removed) return nullptr;
    std::shared_ptr<Node> node = entry.node.lock();
    if (!node || !node->isRunning()) return nullptr;
    for (const Node* n = node.get(); n; n = n->getParent()) {
        if (!n->isVisible()) return nullptr;
    }
    return node;
}

TouchDispatcher::Entries TouchDispatcher::frontToBack() const {
    const std::shared_ptr<Scene> scene = Director::instance().runningScene();
    if (!scene) return {};
    // Draw order of every node a touch can reach; hidden subtrees are not walked.
    std::unordered_map<const Node*, size_t> drawIndex;
    scene->visitInDrawOrder([&](Node& node) { drawIndex.emplace(&node, drawIndex.size()); });

    std::vector<std::pair<size_t, std::shared_ptr<Entry>>> ranked;
    for (const auto& entry : m_entries) {
        if (entry->removed || entry->node.expired()) continue;
        auto it = drawIndex.find(entry->owner);
        if (it != drawIndex.end()) ranked.emplace_back(it->second, entry);
    }
    // Stable, so that listeners of one node keep the order they were added in.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    Entries ordered;
    ordered.reserve(ranked.size());
    for (auto& [index, entry] : ranked)
        ordered.push_back(std::move(entry));
    return ordered;
}

bool TouchDispatcher::touchBegan(Vec2 location) {
    VANTOR_ASSERT_MAIN_THREAD();
    if (m_touching) touchCancelled(m_touch.location);
    pruneDead();
    m_touch = {location, location, location};
    m_touching = true;
    m_claimers.clear();
    const uint64_t serial = ++m_touchSerial;

    const Touch touch = m_touch;
    for (const auto& entry : frontToBack()) {
        // Earlier callbacks may have removed or hidden this one's node.
        const std::shared_ptr<Node> node = callableNode(*entry);
        if (!node || !entry->listener.onBegan) continue;
        if (!entry->listener.onBegan(touch)) continue;
        // A callback may have ended this touch or begun another: then this one is over.
        if (!m_touching || m_touchSerial != serial) return false;
        m_claimers.push_back(entry);
        if (entry->listener.swallow) break;
    }
    if (m_claimers.empty()) m_touching = false;
    const bool claimed = !m_claimers.empty();
    if (m_observer) m_observer(Stage::Began, location, claimed ? m_claimers.front()->node.lock() : nullptr);
    return claimed;
}

void TouchDispatcher::touchMoved(Vec2 location) {
    VANTOR_ASSERT_MAIN_THREAD();
    const bool touching = m_touching;
    deliver(&TouchListener::onMoved, location, false);
    if (touching && m_observer) m_observer(Stage::Moved, location, nullptr);
}

void TouchDispatcher::touchEnded(Vec2 location) {
    VANTOR_ASSERT_MAIN_THREAD();
    const bool touching = m_touching;
    deliver(&TouchListener::onEnded, location, true);
    if (touching && m_observer) m_observer(Stage::Ended, location, nullptr);
}

void TouchDispatcher::touchCancelled(Vec2 location) {
    VANTOR_ASSERT_MAIN_THREAD();
    const bool touching = m_touching;
    deliver(&TouchListener::onCancelled, location, true);
    if (touching && m_observer) m_observer(Stage::Cancelled, location, nullptr);
}

void TouchDispatcher::deliver(Phase phase, Vec2 location, bool lastPhase) {
    if (!m_touching) return;
    m_touch.previousLocation = m_touch.location;
    m_touch.location = location;
    const Touch touch = m_touch;
    // Our own copy: callbacks may begin a new touch, which replaces the claimers.
    const Entries claimers = m_claimers;
    if (lastPhase) {
        m_touching = false;
        m_claimers.clear();
    }
    for (const auto& entry : claimers) {
        const std::shared_ptr<Node> node = callableNode(*entry);
        const auto& callback = entry->listener.*phase;
        if (node && callback) callback(touch);
    }
}

}  // namespace engine
