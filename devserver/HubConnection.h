// One live connection of the classic hub protocol: its identity, and the frames the hubs send on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devserver/WebSocketPeer.h"

namespace devserver {

class HubConnection {
public:
    HubConnection(std::string id, int64_t accountId, std::string hubName,
                  std::shared_ptr<WebSocketPeer> peer);

    const std::string& id() const { return m_id; }
    int64_t accountId() const { return m_accountId; }
    // The hub named in the connection data, as the server spells it.
    const std::string& hubName() const { return m_hubName; }

    // {"C":cursor,"M":[{"H":hub,"M":method,"A":[arguments]}]}; `arguments` is JSON without brackets.
    // `hub` names the hub that calls (the connection's own when omitted).
    void invokeClient(const std::string& method, const std::string& arguments);
    void invokeClient(const std::string& hub, const std::string& method, const std::string& arguments);

    // While a Batch lives, the connection's server invocations collect in one "M" array and go out
    // as one frame when the outermost Batch ends (none when nothing was said).
    class Batch {
    public:
        explicit Batch(HubConnection& connection);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        HubConnection& m_connection;
    };
    void sendRaw(std::string text);
    void close();
    bool closed() const { return m_closed; }
    void markClosed() { m_closed = true; }

    // Hub-specific state (the room joined, the chat groups): the hubs own its meaning.
    int room = 0;
    bool spinning = false;
    std::string chatGroup;
    double chatTokens = 0;
    int64_t chatRefilledAtMs = 0;
    bool live = true;

private:
    void sendInvocations(const std::string& invocations);

    std::string m_id;
    int64_t m_accountId;
    std::string m_hubName;
    std::shared_ptr<WebSocketPeer> m_peer;
    int64_t m_cursor = 0;
    bool m_closed = false;
    int m_batchDepth = 0;
    std::string m_batched;  // the invocations collected, comma-separated
};

}  // namespace devserver
