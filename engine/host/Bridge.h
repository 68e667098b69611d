// The message bridge to the host of the application (the phone's, or the desktop program's): the
// game sends named messages with a map of values, and registers named callbacks, in groups, that
// the host calls back with a map of values. Main thread only, except post().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/host/BridgeBackend.h"
#include "engine/host/BridgeValue.h"

namespace engine {

class Bridge {
public:
    using Callback = std::function<void(const BridgeValues& values)>;

    static Bridge& instance();

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Hands the message to the host backend.
    void send(const std::string& message, const BridgeValues& values = {});

    // A name has one callback at a time: registering it again, in any group, replaces the earlier
    // one. A callback given an owner is never called once the owner is gone, and the owner is
    // kept alive while its callback runs.
    void addCallback(const std::string& group, const std::string& name, Callback callback,
                     std::weak_ptr<const void> owner = {});
    // Drops every callback of the group; safe from inside a callback, even one of the group.
    void removeGroup(const std::string& group);
    // Whether a callback of that name can be called (registered, owner alive).
    bool hasCallback(const std::string& name) const;

    // The host calls back: runs the callback of that name. Returns false when there is none.
    bool call(const std::string& name, const BridgeValues& values = {});
    // Thread-safe: the callback runs on the main thread at the next drain of the MainQueue.
    void post(std::string name, BridgeValues values = {});

    // Installs the host backend and returns the previous one; null installs one that drops
    // every message (a host that handles nothing).
    std::unique_ptr<BridgeBackend> setBackend(std::unique_ptr<BridgeBackend> backend);
    BridgeBackend& backend() { return *m_backend; }

    // Drops every callback (tests, shutdown); the backend stays.
    void removeAllCallbacks();

private:
    struct Entry {
        std::string group;
        Callback callback;
        std::weak_ptr<const void> owner;
        bool hasOwner = false;
    };

    Bridge();

    std::unique_ptr<BridgeBackend> m_backend;
    // Shared so that a running callback outlives its removal.
    std::map<std::string, std::shared_ptr<Entry>> m_callbacks;
};

}  // namespace engine
