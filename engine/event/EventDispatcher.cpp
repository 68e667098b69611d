/*
 * Keeps listeners in two tables that must change together: the ordered list of each name, and the
 * name of each id, so that removal by id can find its list. Dispatch walks a copy of the list, and
 * so each removal also sets the listener's removed flag, the one sign a running dispatch sees.
 * Listeners whose owner has died stay in the tables until an add or a dispatch under their name
 * prunes them through takeDead().
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <iterator>

#include "engine/base/MainThread.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

// An empty weak_ptr and one whose object has died both report expired(); only the first means
// "no owner".
bool refersToSomething(const std::weak_ptr<const void>& owner) {
    // owner_before orders by control block, not by object. Empty pointers are equivalent to each
    // other, while a dead one still holds its control block and so orders before or after an empty
    // one.
    const std::weak_ptr<const void> empty;
    return owner.owner_before(empty) || empty.owner_before(owner);
}

}  // namespace

EventDispatcher& EventDispatcher::instance() {
    // The reference is initialised by a lambda so that the reset handler is registered once, on
    // the first call.
    static EventDispatcher& dispatcher = []() -> EventDispatcher& {
        static EventDispatcher created;
        // A fresh start of the director (tests, shutdown) also forgets every listener.
        Director::instance().addResetHandler([] { EventDispatcher::instance().removeAllListeners(); });
        return created;
    }();
    return dispatcher;
}

// Every removal below moves the dropped listeners into a local that dies when the function returns:
// destroying a callback destroys what it captured, and such a destructor may call back into the
// dispatcher, which must then find its tables consistent and no iterator of ours still in use.

EventDispatcher::ListenerId EventDispatcher::addCustomEventListener(std::string_view name, Callback callback,
                                                                    std::weak_ptr<const void> owner) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto listener = std::make_shared<Listener>();
    // Incremented before use, so the first id is 1. The counter is not reset by
    // removeAllListeners(), so an old id cannot match a newer listener.
    listener->id = ++m_lastId;
    listener->callback = std::move(callback);
    // Must come before the move below: a moved-from weak_ptr is empty, and the listener would then
    // count as having no owner and go on being called after its owner's death.
    listener->hasOwner = refersToSomething(owner);
    listener->owner = std::move(owner);

    auto found = m_listeners.find(name);
    if (found == m_listeners.end()) found = m_listeners.emplace(std::string(name), ListenerList{}).first;
    // Pruning on add keeps dead listeners from piling up under a name that is seldom dispatched.
    const ListenerList dropped = takeDead(found->second);
    found->second.push_back(listener);
    m_nameOfListener.emplace(listener->id, found->first);
    return listener->id;
}

bool EventDispatcher::removeListener(ListenerId id) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto named = m_nameOfListener.find(id);
    if (named == m_nameOfListener.end()) return false;
    auto found = m_listeners.find(named->second);
    m_nameOfListener.erase(named);
    if (found == m_listeners.end()) return false;

    ListenerList& list = found->second;
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& l) { return l->id == id; });
    if (it == list.end()) return false;
    // The slot in the list is null from here until the erase, so nothing that walks the list may
    // run in between.
    std::shared_ptr<Listener> dropped = std::move(*it);
    dropped->removed = true;
    list.erase(it);
    // A name without listeners is not kept in the table; `list` dangles after this.
    if (list.empty()) m_listeners.erase(found);
    return true;
}

void EventDispatcher::removeCustomEventListeners(std::string_view name) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto found = m_listeners.find(name);
    if (found == m_listeners.end()) return;
    // Moved out first, because erasing the map entry would otherwise destroy the callbacks in the
    // middle of the erase.
    ListenerList dropped = std::move(found->second);
    m_listeners.erase(found);
    for (const auto& listener : dropped) {
        listener->removed = true;
        m_nameOfListener.erase(listener->id);
    }
}

void EventDispatcher::removeCustomEventListeners(std::string_view name,
                                                 const std::weak_ptr<const void>& owner) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto found = m_listeners.find(name);
    // An empty owner removes nothing, rather than matching every listener registered without one.
    if (found == m_listeners.end() || !refersToSomething(owner)) return;
    ListenerList& list = found->second;
    // Neither ordering before the other means the same control block, which still holds after the
    // object has died, when lock() would have nothing left to compare.
    const auto sameOwner = [&owner](const auto& l) {
        return l->hasOwner && !l->owner.owner_before(owner) && !owner.owner_before(l->owner);
    };
    // Stable, so the remaining listeners keep their call order: with owners A, B, A, C, removing A
    // leaves B, C.
    const auto keepEnd =
        std::stable_partition(list.begin(), list.end(), [&](const auto& l) { return !sameOwner(l); });
    ListenerList dropped(std::make_move_iterator(keepEnd), std::make_move_iterator(list.end()));
    list.erase(keepEnd, list.end());
    for (const auto& listener : dropped) {
        listener->removed = true;
        m_nameOfListener.erase(listener->id);
    }
    if (list.empty()) m_listeners.erase(found);
}

void EventDispatcher::removeAllListeners() {
    VANTOR_ASSERT_MAIN_THREAD();
    auto dropped = std::move(m_listeners);
    // A moved-from map is only guaranteed to be valid, not empty, hence the explicit clear.
    m_listeners.clear();
    m_nameOfListener.clear();
    for (auto& [name, list] : dropped) {
        for (const auto& listener : list)
            listener->removed = true;
    }
}

void EventDispatcher::dispatchCustomEvent(std::string_view name, std::string_view data,
                                          const EventPayload* payload) {
    VANTOR_ASSERT_MAIN_THREAD();
    auto found = m_listeners.find(name);
    if (found == m_listeners.end()) return;
    // Copies the pointers, not the listeners: a callback that removes itself stays alive until the
    // loop is done, and a nested dispatch takes a snapshot of its own.
    const ListenerList snapshot = found->second;
    const CustomEvent event(name, data, payload);

    bool sawDead = false;
    for (const auto& listener : snapshot) {
        // Re-checked for every listener: an earlier one may have removed it or destroyed its owner.
        if (!listener->alive()) {
            sawDead = true;
            continue;
        }
        // Held to the end of this iteration, so an owner released by its own callback is destroyed
        // only after that callback returns. Without an owner this is null, which the next check
        // lets through.
        std::shared_ptr<const void> keepOwner = listener->owner.lock();
        if (listener->hasOwner && !keepOwner) {
            sawDead = true;
            continue;
        }
        listener->callback(event);
    }

    // An owner that dies after its listener's turn goes unnoticed here and is left to a later add
    // or dispatch.
    if (!sawDead) return;
    // The list may have gone, or been replaced, while listeners ran.
    found = m_listeners.find(name);
    if (found == m_listeners.end()) return;
    const ListenerList dropped = takeDead(found->second);
    // Runs before `dropped` is destroyed, so that captured destructors find no empty list and
    // `found` is no longer needed.
    if (found->second.empty()) m_listeners.erase(found);
}

size_t EventDispatcher::listenerCount(std::string_view name) const {
    auto found = m_listeners.find(name);
    if (found == m_listeners.end()) return 0;
    return static_cast<size_t>(
        std::count_if(found->second.begin(), found->second.end(), [](const auto& l) { return l->alive(); }));
}

// Expects a list that lives in m_listeners. The caller must hold the result until it has finished
// with its iterators, since destroying it may run code that changes the tables.
EventDispatcher::ListenerList EventDispatcher::takeDead(ListenerList& list) {
    ListenerList dropped;
    auto keepEnd = std::stable_partition(list.begin(), list.end(), [](const auto& l) { return l->alive(); });
    std::move(keepEnd, list.end(), std::back_inserter(dropped));
    list.erase(keepEnd, list.end());
    for (const auto& listener : dropped) {
        listener->removed = true;
        m_nameOfListener.erase(listener->id);
    }
    return dropped;
}

}  // namespace engine
