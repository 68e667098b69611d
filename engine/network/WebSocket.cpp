// Contents
//   1. Addresses
//   2. Mailbox: events from the worker to the main thread, in batches
//   3. Worker: one io_context on one thread for every socket
//   4. Connection: one socket on the worker, plain or TLS
//   5. Service: the main thread's view of the worker and the settings
//   6. WebSocket::Impl: the main-thread side of one socket
//   7. WebSocket
#include "engine/network/WebSocket.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/network/NetworkActivity.h"

namespace engine {
namespace {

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

// ---- 1. Addresses --------------------------------------------------------------------------------

struct Address {
    bool secure = false;
    std::string host;        // without the brackets of an IPv6 literal
    std::string port;        // decimal
    std::string hostHeader;  // host as written, with ":port" when the address names one
    std::string target;      // path and query, at least "/"
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Bytes that would let the address change the request line or its headers.
bool holdsControlOrBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

std::optional<Address> parseAddress(std::string_view url) {
    Address address;
    if (startsWithNoCase(url, "wss://")) {
        address.secure = true;
        url.remove_prefix(6);
    } else if (startsWithNoCase(url, "ws://")) {
        url.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    url = url.substr(0, url.find('#'));  // a fragment is never sent
    if (holdsControlOrBlank(url)) return std::nullopt;

    const size_t authorityEnd = std::min(url.find('/'), url.find('?'));
    const std::string_view authority = url.substr(0, authorityEnd);
    const std::string_view rest = authorityEnd == std::string_view::npos ? "" : url.substr(authorityEnd);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    if (authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        const size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty()) return std::nullopt;
    }
    if (authority.find(':') != std::string_view::npos && authority.back() != ']') {
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535)
            return std::nullopt;
    }

    address.host = std::string(host);
    address.port = port.empty() ? (address.secure ? "443" : "80") : std::string(port);
    address.hostHeader = std::string(authority);
    address.target = rest.empty() ? "/" : rest.front() == '?' ? "/" + std::string(rest) : std::string(rest);
    return address;
}

bool isIpLiteral(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// ---- 2. Mailbox ------------------------------------------------------------------------------------

struct Event {
    enum class Kind : uint8_t { Open, Message, Error, Close };
    Kind kind = Kind::Open;
    bool isBinary = false;
    int code = 0;       // the close code, or the ErrorCode
    size_t offset = 0;  // of the message's bytes in the batch
    size_t length = 0;
};

// Events and their bytes back to back: a message costs no allocation of its own, and no block
// allocated on one thread is freed on the other.
struct Batch {
    std::string bytes;
    std::vector<Event> events;

    std::string_view bytesOf(const Event& event) const {
        return std::string_view(bytes).substr(event.offset, event.length);
    }
};

// The worker drops events in; one MainQueue task at a time carries every event that is waiting, so
// a burst of small messages costs one task, not one each. The main thread hands each delivered
// batch back to be filled again.
class Mailbox : public std::enable_shared_from_this<Mailbox> {
public:
    using Deliver = std::function<void(const Batch& batch)>;

    // `deliver` runs on the main thread; the main side binds it to a weak pointer of itself.
    explicit Mailbox(Deliver deliver) : m_deliver(std::move(deliver)) {}

    // Worker thread.
    void post(Event::Kind kind, int code = 0, std::string_view bytes = {}, bool isBinary = false) {
        {
            std::lock_guard lock(m_mutex);
            m_filling.events.push_back(Event{kind, isBinary, code, m_filling.bytes.size(), bytes.size()});
            m_filling.bytes.append(bytes);
            if (m_taskQueued) return;
            m_taskQueued = true;
        }
        MainQueue::instance().post(
            [ticket = std::make_shared<Ticket>(shared_from_this())] { ticket->run(); });
    }

private:
    // A batch that once held a huge message is not kept for the next ones.
    static constexpr size_t kKeptCapacity = 4 << 20;

    // When MainQueue::clear() drops the task unrun, the events it would have carried are dropped
    // with it, and the next event queues a task again.
    struct Ticket {
        explicit Ticket(std::shared_ptr<Mailbox> box) : mailbox(std::move(box)) {}
        ~Ticket() {
            if (ran) return;
            std::lock_guard lock(mailbox->m_mutex);
            mailbox->m_filling.bytes.clear();
            mailbox->m_filling.events.clear();
            mailbox->m_taskQueued = false;
        }
        void run() {
            ran = true;
            Batch batch;
            {
                std::lock_guard lock(mailbox->m_mutex);
                std::swap(batch, mailbox->m_filling);
                std::swap(mailbox->m_filling, mailbox->m_spare);
                mailbox->m_taskQueued = false;
            }
            mailbox->m_deliver(batch);
            batch.bytes.clear();
            batch.events.clear();
            if (batch.bytes.capacity() > kKeptCapacity) batch.bytes.shrink_to_fit();
            std::lock_guard lock(mailbox->m_mutex);
            std::swap(mailbox->m_spare, batch);
        }
        std::shared_ptr<Mailbox> mailbox;
        bool ran = false;
    };

    const Deliver m_deliver;
    std::mutex m_mutex;
    Batch m_filling;  // the worker appends here
    Batch m_spare;    // empty, with the capacity of an earlier batch
    bool m_taskQueued = false;
};

// ---- 3. Worker ---------------------------------------------------------------------------------------

class Worker {
public:
    Worker() : m_guard(asio::make_work_guard(m_context)), m_thread([this] { run(); }) {}

    // Handlers still queued are destroyed with the context, and with them the connections they
    // hold: each socket closes without a close frame.
    ~Worker() {
        m_guard.reset();
        m_context.stop();
        m_thread.join();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    asio::io_context& context() { return m_context; }

    size_t connecting = 0;  // main thread only: sockets of this worker between init and open or close

private:
    void run() {
        for (;;) {
            try {
                m_context.run();
                return;
            } catch (const std::exception& e) {
                log("WebSocket worker: %s", e.what());
            }
        }
    }

    asio::io_context m_context{1};
    asio::executor_work_guard<asio::io_context::executor_type> m_guard;
    std::thread m_thread;  // last: it runs once everything above exists
};

// ---- 4. Connection -----------------------------------------------------------------------------------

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
    static thread_local int t_depth;
    Executor m_inner;
};

thread_local int InlineCompletions::t_depth = 0;

struct ConnectionSettings {
    Address address;
    std::string cookie;
    std::chrono::milliseconds handshakeTimeout{WebSocket::kDefaultHandshakeTimeout};
    std::shared_ptr<const std::string> trustedPem;
};

// Lives on the worker: every member function runs there. The main side holds it weakly and posts.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    virtual ~Connection() = default;
    virtual void start() = 0;
    virtual void send(std::string text) = 0;
    // The closing handshake once the queued messages are out; before open, abandons the attempt.
    virtual void close() = 0;
};

// Adds every certificate of the PEM text to the store (or only counts them without a store).
int addCertificates(X509_STORE* store, const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    if (!bio) return 0;
    int found = 0;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (!store || X509_STORE_add_cert(store, certificate) == 1) ++found;
        X509_free(certificate);
    }
    ERR_clear_error();  // the loop ends on a "no start line" error
    return found;
}

void loadTrustedCertificates(asio::ssl::context& tls, const std::string& pem) {
    addCertificates(SSL_CTX_get_cert_store(tls.native_handle()), pem);
}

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

// ---- 5. Service --------------------------------------------------------------------------------------

class Service {
public:
    static Service& instance() {
        static Service service;
        return service;
    }

    std::shared_ptr<Worker> worker() {
        if (!m_worker) m_worker = std::make_shared<Worker>();
        return m_worker;
    }

    void shutdown() { m_worker.reset(); }

    std::chrono::milliseconds handshakeTimeout = WebSocket::kDefaultHandshakeTimeout;
    std::shared_ptr<const std::string> trustedPem;

private:
    Service() : m_activity(NetworkActivity::track([this] { return m_worker ? m_worker->connecting : 0; })) {
        // Constructed first, the queue outlives the service whose worker posts to it.
        MainQueue::instance();
    }
    ~Service() { shutdown(); }

    std::shared_ptr<Worker> m_worker;
    NetworkActivity::Registration m_activity;
};

}  // namespace

// ---- 6. WebSocket::Impl ------------------------------------------------------------------------------

class WebSocket::Impl : public std::enable_shared_from_this<Impl> {
public:
    explicit Impl(WebSocket* owner) : m_owner(owner) {}

    bool start(std::weak_ptr<Delegate> delegate, const std::string& url, const std::string& cookie);
    bool send(std::string_view text);
    void close();
    State readyState() const { return m_worker.expired() ? State::Closed : m_state; }
    void abandon();

private:
    void deliver(const Batch& batch);
    void leaveConnecting();
    template <class Call>
    void toConnection(Call call);

    WebSocket* m_owner;  // null once the socket is destroyed
    std::weak_ptr<Delegate> m_delegate;
    State m_state = State::Closed;
    bool m_started = false;
    bool m_countedConnecting = false;
    std::weak_ptr<Worker> m_worker;          // expired: shut down since start, so nothing more comes
    std::weak_ptr<Connection> m_connection;  // locked on the worker only
};

bool WebSocket::Impl::start(std::weak_ptr<Delegate> delegate, const std::string& url,
                            const std::string& cookie) {
    if (m_started) return false;
    std::optional<Address> address = parseAddress(url);
    if (!address) {
        log("WebSocket: not a ws:// or wss:// address");
        return false;
    }
    if (cookie.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        log("WebSocket: the cookie holds a line break");
        return false;
    }
    m_started = true;
    m_delegate = std::move(delegate);
    m_state = State::Connecting;

    Service& service = Service::instance();
    std::shared_ptr<Worker> worker = service.worker();
    m_worker = worker;
    ++worker->connecting;
    m_countedConnecting = true;

    const size_t first = cookie.find_first_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? "" : cookie.substr(first, cookie.find_last_not_of(" \t") + 1 - first);
    ConnectionSettings settings{std::move(*address), trimmed, service.handshakeTimeout, service.trustedPem};
    auto mailbox = std::make_shared<Mailbox>([weak = weak_from_this()](const Batch& batch) {
        if (auto self = weak.lock()) self->deliver(batch);
    });
    std::shared_ptr<Connection> connection;
    if (settings.address.secure) {
        connection =
            std::make_shared<ConnectionOf<true>>(worker->context(), std::move(settings), std::move(mailbox));
    } else {
        connection =
            std::make_shared<ConnectionOf<false>>(worker->context(), std::move(settings), std::move(mailbox));
    }
    m_connection = connection;
    asio::post(worker->context(), [connection = std::move(connection)] { connection->start(); });
    return true;
}

template <class Call>
void WebSocket::Impl::toConnection(Call call) {
    std::shared_ptr<Worker> worker = m_worker.lock();
    if (!worker) return;
    asio::post(worker->context(), [weak = m_connection, call = std::move(call)]() mutable {
        if (auto connection = weak.lock()) call(*connection);
    });
}

bool WebSocket::Impl::send(std::string_view text) {
    if (readyState() != State::Open) return false;
    toConnection(
        [text = std::string(text)](Connection& connection) mutable { connection.send(std::move(text)); });
    return true;
}

void WebSocket::Impl::close() {
    const State state = readyState();
    if (state != State::Connecting && state != State::Open) return;
    m_state = State::Closing;
    toConnection([](Connection& connection) { connection.close(); });
}

void WebSocket::Impl::abandon() {
    m_owner = nullptr;
    leaveConnecting();
    close();
}

void WebSocket::Impl::leaveConnecting() {
    if (!m_countedConnecting) return;
    m_countedConnecting = false;
    if (auto worker = m_worker.lock()) --worker->connecting;
}

void WebSocket::Impl::deliver(const Batch& batch) {
    for (const Event& event : batch.events) {
        // The delegate may destroy the socket in any callback; stop at once when it did.
        if (!m_owner || m_worker.expired()) return;
        const std::shared_ptr<Delegate> delegate = m_delegate.lock();
        switch (event.kind) {
            case Event::Kind::Open:
                leaveConnecting();
                if (m_state == State::Connecting) m_state = State::Open;
                if (delegate) delegate->onOpen(*m_owner);
                break;
            case Event::Kind::Message:
                if (delegate) delegate->onMessage(*m_owner, Message{batch.bytesOf(event), event.isBinary});
                break;
            case Event::Kind::Error:
                if (delegate) delegate->onError(*m_owner, static_cast<ErrorCode>(event.code));
                break;
            case Event::Kind::Close:
                leaveConnecting();
                m_state = State::Closed;
                if (delegate) delegate->onClose(*m_owner, event.code);
                break;
        }
    }
}

// ---- 7. WebSocket ------------------------------------------------------------------------------------

WebSocket::WebSocket() : m_impl(std::make_shared<Impl>(this)) {}

WebSocket::~WebSocket() {
    m_impl->abandon();
}

bool WebSocket::init(std::weak_ptr<Delegate> delegate, const std::string& url, const std::string& cookie) {
    return m_impl->start(std::move(delegate), url, cookie);
}

bool WebSocket::send(std::string_view text) {
    return m_impl->send(text);
}

void WebSocket::close() {
    m_impl->close();
}

WebSocket::State WebSocket::getReadyState() const {
    return m_impl->readyState();
}

void WebSocket::setHandshakeTimeout(std::chrono::milliseconds timeout) {
    Service::instance().handshakeTimeout = timeout;
}

void WebSocket::setTrustedCertificates(std::string pem) {
    if (!pem.empty() && addCertificates(nullptr, pem) == 0)
        log("WebSocket::setTrustedCertificates: the text holds no PEM certificate; wss:// will trust "
            "nothing");
    Service::instance().trustedPem = std::make_shared<const std::string>(std::move(pem));
}

void WebSocket::shutdown() {
    Service::instance().shutdown();
}

}  // namespace engine
