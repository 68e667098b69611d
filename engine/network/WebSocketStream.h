// The connection over a Beast WebSocket stream. Instantiating it is the slow part of the build, so
// four files share the work: the opening (resolve, connect, TLS, upgrade; WebSocketStreamOpening.h)
// and the traffic (read, write, close; WebSocketStreamTraffic.h), each over a plain TCP socket and
// over TLS. Each instantiates its members explicitly and finds the others at link time.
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
#include "engine/network/WebSocketReadAhead.h"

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
    using Stream = websocket::stream<ReadAhead<Next>>;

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
    void post(Event::Kind kind, int code = 0) { m_mailbox->post(kind, code); }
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

}  // namespace engine::ws
