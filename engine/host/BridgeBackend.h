// The host's end of the bridge: what carries the messages out on a phone, a desktop or in a test.
#pragma once

#include <string>

#include "engine/host/BridgeValue.h"

namespace engine {

class BridgeBackend {
public:
    virtual ~BridgeBackend() = default;

    // Called on the main thread for every message sent. Nobody waits for an answer; a host that
    // has one answers later through Bridge::call (main thread) or Bridge::post (any thread).
    virtual void send(const std::string& message, const BridgeValues& values) = 0;
};

}  // namespace engine
