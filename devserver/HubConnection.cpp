/*
 * Wraps each server call in a JSON envelope and either sends it at once or, while a Batch is open,
 * appends it to a comma-separated buffer. Both paths end in sendInvocations, which numbers the
 * frame, and sendRaw, which drops text once the connection is closed.
 */
#include "devserver/HubConnection.h"

#include "devserver/Json.h"

namespace devserver {

HubConnection::HubConnection(std::string id, int64_t accountId, std::string hubName,
                             std::shared_ptr<WebSocketPeer> peer)
    : m_id(std::move(id)), m_accountId(accountId), m_hubName(std::move(hubName)), m_peer(std::move(peer)) {}

void HubConnection::invokeClient(const std::string& method, const std::string& arguments) {
    invokeClient(m_hubName, method, arguments);
}

void HubConnection::invokeClient(const std::string& hub, const std::string& method,
                                 const std::string& arguments) {
    std::string invocation =
        "{\"H\":" + jsonString(hub) + ",\"M\":" + jsonString(method) + ",\"A\":[" + arguments + "]}";
    if (m_batchDepth > 0) {
        if (!m_batched.empty()) m_batched += ',';
        m_batched += invocation;
        return;
    }
    sendInvocations(invocation);
}

void HubConnection::sendInvocations(const std::string& invocations) {
    // The cursor counts frames, not invocations: a batch of three calls advances it by one.
    ++m_cursor;
    sendRaw("{\"C\":\"d-" + std::to_string(m_cursor) + "\",\"M\":[" + invocations + "]}");
}

HubConnection::Batch::Batch(HubConnection& connection) : m_connection(connection) {
    ++m_connection.m_batchDepth;
}

// Only the outermost Batch sends: with two nested, the depth goes from 2 to 1 and returns, then
// from 1 to 0 and flushes.
HubConnection::Batch::~Batch() {
    if (--m_connection.m_batchDepth > 0 || m_connection.m_batched.empty()) return;
    const std::string invocations = std::move(m_connection.m_batched);
    m_connection.m_batched.clear();
    m_connection.sendInvocations(invocations);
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
