#include "engine/host/Bridge.h"

#include <utility>
#include <vector>

#include "engine/base/MainQueue.h"
#include "engine/base/MainThread.h"

namespace engine {
namespace {

class DroppingBackend : public BridgeBackend {
public:
    void send(const std::string&, const BridgeValues&) override {}
};

// An empty weak_ptr and one whose object has died both report expired(); only the first means
// "no owner".
bool refersToSomething(const std::weak_ptr<const void>& owner) {
    const std::weak_ptr<const void> empty;
    return owner.owner_before(empty) || empty.owner_before(owner);
}

}  // namespace

// Every removal below moves the dropped entries into a local that dies when the function returns:
// a callback's captures may call back into the bridge from their destructors, and must then find
// the table consistent.

Bridge& Bridge::instance() {
    // The queue is built first so that it outlives the bridge that posts to it.
    MainQueue::instance();
    static Bridge bridge;
    return bridge;
}

Bridge::Bridge() : m_backend(std::make_unique<DroppingBackend>()) {}

void Bridge::send(const std::string& message, const BridgeValues& values) {
    VANTOR_ASSERT_MAIN_THREAD();
    m_backend->send(message, values);
}

void Bridge::addCallback(const std::string& group, const std::string& name, Callback callback,
                         std::weak_ptr<const void> owner) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto entry = std::make_shared<Entry>();
    entry->group = group;
    entry->callback = std::move(callback);
    entry->hasOwner = refersToSomething(owner);
    entry->owner = std::move(owner);
    std::shared_ptr<Entry> replaced = std::exchange(m_callbacks[name], std::move(entry));
}

void Bridge::removeGroup(const std::string& group) {
    std::vector<std::shared_ptr<Entry>> dropped;
    for (auto it = m_callbacks.begin(); it != m_callbacks.end();) {
        if (it->second->group == group) {
            dropped.push_back(std::move(it->second));
            it = m_callbacks.erase(it);
        } else {
            ++it;
        }
    }
}

bool Bridge::hasCallback(const std::string& name) const {
    auto found = m_callbacks.find(name);
    return found != m_callbacks.end() && !(found->second->hasOwner && found->second->owner.expired());
}

bool Bridge::call(const std::string& name, const BridgeValues& values) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto found = m_callbacks.find(name);
    if (found == m_callbacks.end()) return false;
    // Our own reference keeps the callback alive if it removes itself, its group or replaces its name.
    std::shared_ptr<Entry> entry = found->second;
    std::shared_ptr<const void> owner = entry->owner.lock();
    if (entry->hasOwner && !owner) {
        m_callbacks.erase(found);
        return false;
    }
    if (entry->callback) entry->callback(values);
    return true;
}

void Bridge::post(std::string name, BridgeValues values) {
    MainQueue::instance().post(
        [name = std::move(name), values = std::move(values)] { Bridge::instance().call(name, values); });
}

std::unique_ptr<BridgeBackend> Bridge::setBackend(std::unique_ptr<BridgeBackend> backend) {
    auto previous = std::move(m_backend);
    m_backend = backend ? std::move(backend) : std::make_unique<DroppingBackend>();
    return previous;
}

void Bridge::removeAllCallbacks() {
    auto dropped = std::move(m_callbacks);
    m_callbacks.clear();
}

}  // namespace engine
