// The connection over a Beast WebSocket stream, for the two files that instantiate it: one over a
// plain TCP socket, one over TLS.
#pragma once

#include <algorithm>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/network/WebSocketConnection.h"

namespace engine::ws {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// The io_context's own executor instead of Asio's type-erased default: every read of every message
// goes through it, and the erased one costs several virtual copies a time.
using Executor = asio::io_context::executor_type;
using Socket = asio::basic_stream_socket<tcp, Executor>;
using Resolver = asio::ip::basic_resolver<tcp, Executor>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock,
                                         asio::wait_traits<std::chrono::steady_clock>, Executor>;

// A read that Beast satisfies from the bytes it already holds completes through a post, and each
// post is a round trip through the io_context with an epoll call: for small messages that was most
// of the worker's time. Bound to the read handler, this runs such a completion at once instead,
// nested at most kMaxDepth deep, so a buffer full of messages is read in one go.
class InlineCompletions {
public:
    explicit InlineCompletions(Executor inner) : m_inner(inner) {}

    asio::io_context& context() const noexcept { return m_inner.context(); }
    void on_work_started() const noexcept { m_inner.on_work_started(); }
    void on_work_finished() const noexcept { m_inner.on_work_finished(); }
    template <class Function, class Allocator>
    void dispatch(Function&& f, const Allocator& a) const {
        m_inner.dispatch(std::forward<Function>(f), a);
    }
    template <class Function, class Allocator>
    void post(Function&& f, const Allocator& a) const {
        if (t_depth >= kMaxDepth) return m_inner.post(std::forward<Function>(f), a);
        ++t_depth;
        std::decay_t<Function> call(std::forward<Function>(f));
        call();
        --t_depth;
    }
    template <class Function, class Allocator>
    void defer(Function&& f, const Allocator& a) const {
        m_inner.defer(std::forward<Function>(f), a);
    }

private:
    static constexpr int kMaxDepth = 32;
    static inline thread_local int t_depth = 0;
    Executor m_inner;
};

// Whether the host is an IP address, which names no server for TLS to ask for.
bool isIpLiteral(const std::string& host);

// Trusts every certificate of the PEM text; none found, nothing is trusted.
void loadTrustedCertificates(asio::ssl::context& tls, const std::string& pem);

template <bool Secure>
class ConnectionOf final : public Connection {
public:
    using Next = std::conditional_t<Secure, asio::ssl::stream<Socket>, Socket>;
    using Stream = websocket::stream<Next>;

    ConnectionOf(asio::io_context& context, ConnectionSettings settings, std::shared_ptr<Mailbox> mailbox)
        : m_context(context),
          m_settings(std::move(settings)),
          m_mailbox(std::move(mailbox)),
          m_resolver(context.get_executor()),
          m_timer(context.get_executor()) {}

    void start() override;
    void send(std::string text) override;
    void close() override;

private:
    void onResolved(const error_code& ec, const Resolver::results_type& endpoints);
    void onConnected(const error_code& ec);
    void onTlsHandshake(const error_code& ec);
    void upgrade();
    void onUpgraded(const error_code& ec);
    void readNext();
    void onRead(const error_code& ec, size_t bytes);
    void writeNext();
    void onWritten(const error_code& ec);
    void onClosed(const error_code& ec);

    // Reports the end once, an error first when there is one, and drops the socket.
    void finish(std::optional<WebSocket::ErrorCode> error, int closeCode);
    void post(Event::Kind kind, int code = 0, std::string_view bytes = {}, bool isBinary = false) {
        m_mailbox->post(kind, code, bytes, isBinary);
    }
    Socket& tcpSocket() { return beast::get_lowest_layer(*m_ws); }

    asio::io_context& m_context;
    ConnectionSettings m_settings;
    std::shared_ptr<Mailbox> m_mailbox;
    Resolver m_resolver;
    Timer m_timer;
    std::optional<asio::ssl::context> m_tls;  // before the stream, which refers to it
    std::optional<Stream> m_ws;
    websocket::response_type m_response;
    beast::flat_buffer m_readBuffer;
    std::deque<std::string> m_outbox;
    bool m_open = false;
    bool m_writing = false;
    bool m_closeWanted = false;
    bool m_closing = false;
    bool m_finished = false;
};

template <bool Secure>
void ConnectionOf<Secure>::start() {
    if constexpr (Secure) {
        m_tls.emplace(asio::ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(m_tls->native_handle(), TLS1_2_VERSION);
        m_tls->set_verify_mode(asio::ssl::verify_peer);
        error_code ec;
        if (m_settings.trustedPem && !m_settings.trustedPem->empty()) {
            loadTrustedCertificates(*m_tls, *m_settings.trustedPem);  // none loaded: nothing is trusted
        } else {
            m_tls->set_default_verify_paths(ec);
        }
        m_ws.emplace(m_context.get_executor(), *m_tls);
    } else {
        m_ws.emplace(m_context.get_executor());
    }

    m_timer.expires_after(m_settings.handshakeTimeout);
    m_timer.async_wait(
        [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](const error_code& ec) {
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
    if (m_finished) return;
    if (ec) return finish(WebSocket::ErrorCode::ConnectionFailed, WebSocket::kAbnormalClosure);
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
    tcpSocket().set_option(tcp::no_delay(true), ignored);
    if constexpr (Secure) {
        auto& tls = m_ws->next_layer();
        const std::string& host = m_settings.address.host;
        // Servers that host several names pick the certificate by this name; an address has none.
        if (!isIpLiteral(host)) SSL_set_tlsext_host_name(tls.native_handle(), host.c_str());
        tls.set_verify_mode(asio::ssl::verify_peer);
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
        m_ws->set_option(
            websocket::stream_base::decorator([cookie = m_settings.cookie](websocket::request_type& request) {
                request.set(beast::http::field::cookie, cookie);
            }));
    }
    m_ws->read_message_max(WebSocket::kMaxMessageBytes);
    m_ws->auto_fragment(false);
    m_ws->async_handshake(m_response, m_settings.address.hostHeader, m_settings.address.target,
                          [self = std::static_pointer_cast<ConnectionOf>(shared_from_this())](
                              const error_code& ec) { self->onUpgraded(ec); });
}

template <bool Secure>
void ConnectionOf<Secure>::onUpgraded(const error_code& ec) {
    if (m_finished) return;
    if (ec) {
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
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    m_ws->set_option(timeout);
    m_ws->text(true);
    post(Event::Kind::Open);
    readNext();
    writeNext();
}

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
    post(Event::Kind::Message, 0, std::string_view(static_cast<const char*>(data.data()), bytes),
         m_ws->got_binary());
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
