// From the start to the open socket: resolve, connect, the TLS handshake and the upgrade.
#pragma once

#include "engine/network/WebSocketStream.h"

namespace engine::ws {

// The connection must already be owned by a shared_ptr, as shared_from_this() needs it. Each
// handler holds such a pointer, so the object lives until the last pending operation has
// completed.
template <bool Secure>
void ConnectionOf<Secure>::start() {
    if constexpr (Secure) {
        m_tls.emplace(asio::ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(m_tls->native_handle(), TLS1_2_VERSION);
        m_tls->set_verify_mode(asio::ssl::verify_peer);
        error_code ec;
        // A PEM text that is present but empty counts as absent, and the system's certificates
        // apply. A non-empty one replaces them rather than adding to them.
        if (m_settings.trustedPem && !m_settings.trustedPem->empty()) {
            loadTrustedCertificates(*m_tls, *m_settings.trustedPem);  // none loaded: nothing is trusted
        } else {
            m_tls->set_default_verify_paths(ec);
        }
        // An SSL stream takes over the context's settings when it is created, so the minimum
        // version and verify mode have to be set before this.
        m_ws.emplace(m_context.get_executor(), *m_tls);
    } else {
        m_ws.emplace(m_context.get_executor());
    }

    // One deadline spans resolving, connecting, TLS and the upgrade, and is not restarted between
    // them: of 10 s, 4 s spent resolving leave 6 s for the rest.
    m_timer.expires_after(m_settings.handshakeTimeout);
    m_timer.async_wait(
        [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](const error_code& ec) {
            // A cancelled wait arrives with an error. One that had already expired when onUpgraded
            // cancelled it arrives without, so m_open is checked too.
            if (!ec && !self->m_open)
                self->finish(WebSocket::ErrorCode::TimedOut, WebSocket::kAbnormalClosure);
        });
    m_resolver.async_resolve(m_settings.address.host, m_settings.address.port,
                             [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
                                 const error_code& ec, const Resolver::results_type& endpoints) {
                                 self->onResolved(ec, endpoints);
                             });
}

template <bool Secure>
void ConnectionOf<Secure>::onResolved(const error_code& ec, const Resolver::results_type& endpoints) {
    // The deadline or close() may have ended the connection while this step was pending; its
    // result is then dropped, as the end is already reported.
    if (m_finished) return;
    if (ec) return finish(WebSocket::ErrorCode::ConnectionFailed, WebSocket::kAbnormalClosure);
    // Asio tries the endpoints in turn, so a refusal by the first of several addresses is not yet
    // a failure.
    asio::async_connect(
        tcpSocket(), endpoints,
        [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
            const error_code& connectError, const tcp::endpoint&) { self->onConnected(connectError); });
}

template <bool Secure>
void ConnectionOf<Secure>::onConnected(const error_code& ec) {
    if (m_finished) return;
    if (ec) return finish(WebSocket::ErrorCode::ConnectionFailed, WebSocket::kAbnormalClosure);
    error_code ignored;
    // Small messages leave at once instead of waiting to be batched. A failure here costs only
    // latency, so the opening goes on.
    tcpSocket().set_option(tcp::no_delay(true), ignored);
    if constexpr (Secure) {
        // Two layers down: the WebSocket stream holds the ReadAhead, which holds the TLS stream.
        auto& tls = m_ws->next_layer().next_layer();
        const std::string& host = m_settings.address.host;
        // Servers that host several names pick the certificate by this name; an address has none.
        if (!isIpLiteral(host)) SSL_set_tlsext_host_name(tls.native_handle(), host.c_str());
        tls.set_verify_mode(asio::ssl::verify_peer);
        // A valid chain alone would accept another host's certificate; this also compares the
        // certificate with the host asked for, be it a name or an IP address.
        tls.set_verify_callback(asio::ssl::host_name_verification(host));
        tls.async_handshake(asio::ssl::stream_base::client,
                            [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
                                const error_code& tlsError) { self->onTlsHandshake(tlsError); });
    } else {
        upgrade();
    }
}

template <bool Secure>
void ConnectionOf<Secure>::onTlsHandshake(const error_code& ec) {
    if (m_finished) return;
    if (ec) return finish(WebSocket::ErrorCode::TlsFailed, WebSocket::kAbnormalClosure);
    upgrade();
}

template <bool Secure>
void ConnectionOf<Secure>::upgrade() {
    if (!m_settings.cookie.empty()) {
        // The decorator runs while async_handshake builds its request, so it has to be set before
        // that call. It owns a copy of the cookie.
        m_ws->set_option(
            websocket::stream_base::decorator([cookie = m_settings.cookie](websocket::request_type& request) {
                request.set(beast::http::field::cookie, cookie);
            }));
    }
    // A longer incoming message fails the read, and onRead reports message_too_big as
    // ProtocolError.
    m_ws->read_message_max(WebSocket::kMaxMessageBytes);
    m_ws->auto_fragment(false);
    // The response is a member because it has to stay valid until the handshake completes.
    m_ws->async_handshake(m_response, m_settings.address.hostHeader, m_settings.address.target,
                          [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
                              const error_code& ec) { self->onUpgraded(ec); });
}

template <bool Secure>
void ConnectionOf<Secure>::onUpgraded(const error_code& ec) {
    if (m_finished) return;
    if (ec) {
        // An answer that is no valid upgrade, such as status 403 instead of 101, counts as
        // refused; a broken socket counts as ConnectionFailed.
        const bool refused = ec == websocket::condition::handshake_failed;
        return finish(
            refused ? WebSocket::ErrorCode::HandshakeRefused : WebSocket::ErrorCode::ConnectionFailed,
            WebSocket::kAbnormalClosure);
    }
    m_open = true;
    m_timer.cancel();
    // From now on the limit covers the closing handshake.
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = m_settings.handshakeTimeout;
    // A silent peer is not dropped: no idle limit applies and no pings are sent.
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    m_ws->set_option(timeout);
    m_ws->text(true);
    // The messages read go to the main thread whenever the worker is about to wait for more.
    m_ws->next_layer().setBeforeSocketRead([mailbox = m_mailbox.get()] { mailbox->flush(); });
    // Posted before the first read starts, so Open precedes the messages in the mailbox.
    post(Event::Kind::Open);
    readNext();
    // Sends what send() queued during the opening, when it could not write yet.
    writeNext();
}

}  // namespace engine::ws
