// The process-wide custom-event dispatcher: listeners subscribe to a name and receive every event
// dispatched under it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/event/CustomEvent.h"

namespace engine {

class EventDispatcher {
public:
    using Callback = std::function<void(const CustomEvent&)>;
    // Identifies one listener; 0 is never handed out.
    using ListenerId = uint64_t;

    static EventDispatcher& instance();

    // Listeners of one name are called in the order they were added. A listener given an owner is
    // never called once the owner has been destroyed (it is pruned later), and the owner is kept
    // alive while its listener runs.
    ListenerId addCustomEventListener(std::string_view name, Callback callback,
                                      std::weak_ptr<const void> owner = {});

    // Safe from inside a listener, even the running one: a listener removed during a dispatch is
    // not called by the rest of that dispatch. Returns false when no such listener exists.
    bool removeListener(ListenerId id);
    void removeCustomEventListeners(std::string_view name);
    // Only the listeners of the name registered with this owner (the same object, alive or not):
    // a screen takes back its own without silencing another's.
    void removeCustomEventListeners(std::string_view name, const std::weak_ptr<const void>& owner);
    void removeAllListeners();

    // Calls the listeners of the name that exist when the call starts; listeners added meanwhile
    // wait for the next dispatch. Listeners may dispatch again (nested). The payload, if any, goes
    // to every listener as it is.
    void dispatchCustomEvent(std::string_view name, std::string_view data = {},
                             const EventPayload* payload = nullptr);

    // Listeners of the name that can still be called (owner alive).
    size_t listenerCount(std::string_view name) const;

private:
    struct Listener {
        ListenerId id = 0;
        Callback callback;
        std::weak_ptr<const void> owner;
        bool hasOwner = false;
        bool removed = false;

        bool alive() const { return !removed && !(hasOwner && owner.expired()); }
    };
    // Shared so that a dispatch walks its own snapshot of the list while listeners change the list.
    using ListenerList = std::vector<std::shared_ptr<Listener>>;

    struct NameLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };

    // Unlinks the listeners that can no longer be called; the caller destroys them last.
    ListenerList takeDead(ListenerList& list);

    std::map<std::string, ListenerList, NameLess> m_listeners;
    std::unordered_map<ListenerId, std::string> m_nameOfListener;
    ListenerId m_lastId = 0;
};

}  // namespace engine
