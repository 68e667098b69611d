// Remembers every message sent, in order, so tests can read what a screen asked of the host.
#pragma once

#include <string>
#include <vector>

#include "engine/host/BridgeBackend.h"

namespace engine {

class RecordingBridgeBackend : public BridgeBackend {
public:
    struct Message {
        std::string name;
        BridgeValues values;
        bool operator==(const Message&) const = default;
    };

    void send(const std::string& message, const BridgeValues& values) override {
        m_messages.push_back({message, values});
    }

    const std::vector<Message>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    std::vector<Message> m_messages;
};

}  // namespace engine
