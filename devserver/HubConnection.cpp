#include "devserver/HubConnection.h"

#include "devserver/Json.h"

namespace devserver {

HubConnection::HubConnection(std::string id, int64_t accountId, std::string hubName,
                             std::shared_ptr<WebSocketPeer> peer)
    : m_id(std::move(id)), m_accountId(accountId), m_hubName(std::move(hubName)), m_peer(std::move(peer)) {}

void HubConnection::invokeClient(const std::string& method, const std::string& arguments) {
    ++m_cursor;
    sendRaw("{\"C\":\"d-" + std::to_string(m_cursor) + "\",\"M\":[{\"H\":" + jsonString(m_hubName) +
            ",\"M\":" + jsonString(method) + ",\"A\":[" + arguments + "]}]}");
}

void HubConnection::sendRaw(std::string text) {
    if (!m_closed) m_peer->send(std::move(text));
}

void HubConnection::close() {
    if (m_closed) return;
    m_closed = true;
    m_peer->close();
}

}  // namespace devserver
