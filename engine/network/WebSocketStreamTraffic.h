// The open socket: messages both ways, the closing handshake and the end.
#pragma once

#include "engine/network/WebSocketStream.h"

namespace engine::ws {

template <bool Secure>
void ConnectionOf<Secure>::readNext() {
    m_ws->async_read(m_readBuffer, asio::bind_executor(
                                       InlineCompletions(m_context.get_executor()),
                                       [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
                                           const error_code& ec, size_t bytes) { self->onRead(ec, bytes); }));
}

template <bool Secure>
void ConnectionOf<Secure>::onRead(const error_code& ec, size_t bytes) {
    if (m_finished) return;
    // A read pending when our closing handshake finishes may be cancelled; onClosed reports it.
    if (ec == asio::error::operation_aborted && m_closing) return;
    if (ec == websocket::error::closed) {
        const int code = m_ws->reason().code;
        return finish(std::nullopt,
                      code == websocket::close_code::none ? WebSocket::kNoStatusReceived : code);
    }
    if (ec) {
        const bool violation =
            ec == websocket::condition::protocol_violation || ec == websocket::error::message_too_big;
        return finish(violation ? WebSocket::ErrorCode::ProtocolError : WebSocket::ErrorCode::ConnectionLost,
                      WebSocket::kAbnormalClosure);
    }
    const auto data = m_readBuffer.data();
    m_mailbox->addMessage(std::string_view(static_cast<const char*>(data.data()), bytes), m_ws->got_binary());
    m_readBuffer.consume(bytes);
    readNext();
}

template <bool Secure>
void ConnectionOf<Secure>::send(std::string text) {
    if (m_finished || m_closeWanted) return;
    m_outbox.push_back(std::move(text));
    if (m_open && !m_writing) writeNext();
}

template <bool Secure>
void ConnectionOf<Secure>::writeNext() {
    if (m_finished || m_writing) return;
    if (m_outbox.empty()) {
        if (m_closeWanted && !m_closing) {
            m_closing = true;
            m_ws->async_close(websocket::close_code::normal,
                              [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
                                  const error_code& ec) { self->onClosed(ec); });
        }
        return;
    }
    m_writing = true;
    m_ws->async_write(asio::buffer(m_outbox.front()),
                      [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
                          const error_code& ec, size_t) { self->onWritten(ec); });
}

template <bool Secure>
void ConnectionOf<Secure>::onWritten(const error_code& ec) {
    m_writing = false;
    if (m_finished) return;
    // A broken connection fails the pending read too, which reports it.
    if (ec) {
        m_outbox.clear();
        return;
    }
    m_outbox.pop_front();
    writeNext();
}

template <bool Secure>
void ConnectionOf<Secure>::close() {
    if (m_finished || m_closeWanted) return;
    m_closeWanted = true;
    if (!m_open) return finish(std::nullopt, WebSocket::kAbnormalClosure);
    writeNext();
}

template <bool Secure>
void ConnectionOf<Secure>::onClosed(const error_code& ec) {
    if (m_finished) return;
    // Reports the peer's close code from the closing handshake, unless the pending read did.
    if (ec) return finish(std::nullopt, WebSocket::kAbnormalClosure);
    const int code = m_ws->reason().code;
    finish(std::nullopt, code == websocket::close_code::none ? WebSocket::kNoStatusReceived : code);
}

template <bool Secure>
void ConnectionOf<Secure>::finish(std::optional<WebSocket::ErrorCode> error, int closeCode) {
    if (m_finished) return;
    m_finished = true;
    m_timer.cancel();
    m_resolver.cancel();
    if (error) post(Event::Kind::Error, static_cast<int>(*error));
    post(Event::Kind::Close, closeCode);
    // Pending operations end with operation_aborted and find m_finished set. A write in flight
    // still refers to the first queued text, which goes with the connection.
    error_code ignored;
    if (m_ws) tcpSocket().close(ignored);
    if (!m_writing) m_outbox.clear();
}

}  // namespace engine::ws
