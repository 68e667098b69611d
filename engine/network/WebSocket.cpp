// Contents
//   1. Worker: one io_context on one thread for every socket
//   2. Service: the main thread's view of the worker and the settings
//   3. WebSocket::Impl: the main-thread side of one socket
//   4. WebSocket
// Addresses (WebSocketAddress), the batches from the worker (WebSocketMailbox) and the connection
// over a plain or TLS stream (WebSocketStream) live apart so that they compile in parallel.
#include "engine/network/WebSocket.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/base/MainThread.h"
#include "engine/network/NetworkActivity.h"
#include "engine/network/WebSocketConnection.h"

namespace engine {
namespace {

namespace asio = boost::asio;
using ws::Batch;
using ws::Connection;
using ws::Event;

// ---- 1. Worker ---------------------------------------------------------------------------------------

class Worker {
public:
    // The guard keeps run() from returning while no socket has work, so the thread waits for the
    // first connection instead of ending.
    Worker() : m_guard(asio::make_work_guard(m_context)), m_thread([this] { run(); }) {}

    // Handlers still queued are destroyed with the context, and with them the connections they
    // hold: each socket closes without a close frame.
    ~Worker() {
        // stop() makes run() return without waiting for pending reads or timers, and join() waits
        // out a handler that is still running. The join has to come before the members go: the
        // thread uses m_context, and destroying a joinable std::thread terminates the process.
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
                // An exception from a handler leaves run() without stopping the context, so the
                // loop can call it again with no restart() and the other sockets carry on. A
                // normal return means ~Worker is ending it.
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

// ---- 2. Service --------------------------------------------------------------------------------------

class Service {
public:
    static Service& instance() {
        static Service service;
        return service;
    }

    std::shared_ptr<Worker> worker() {
        // Created on first use and again after a shutdown(), with a connecting count that starts
        // at 0.
        if (!m_worker) m_worker = std::make_shared<Worker>();
        return m_worker;
    }

    // Sockets hold the worker weakly, so dropping this reference runs ~Worker, which joins the
    // thread before the call returns; their m_worker is expired from then on.
    void shutdown() { m_worker.reset(); }

    std::chrono::milliseconds handshakeTimeout = WebSocket::kDefaultHandshakeTimeout;
    std::shared_ptr<const std::string> trustedPem;

private:
    // After a shutdown() the counter reads 0 at once, so sockets caught while connecting do not
    // hold the sum up.
    Service() : m_activity(NetworkActivity::track([this] { return m_worker ? m_worker->connecting : 0; })) {
        // Constructed first, the queue outlives the service whose worker posts to it.
        MainQueue::instance();
    }
    ~Service() { shutdown(); }

    std::shared_ptr<Worker> m_worker;
    NetworkActivity::Registration m_activity;
};

}  // namespace

// ---- 3. WebSocket::Impl ------------------------------------------------------------------------------

class WebSocket::Impl : public std::enable_shared_from_this<Impl> {
public:
    explicit Impl(WebSocket* owner) : m_owner(owner) {}

    bool start(std::weak_ptr<Delegate> delegate, const std::string& url, const std::string& cookie);
    bool send(std::string_view text);
    void close();
    // An expired worker overrides m_state: a socket that was Open at shutdown() gets no Close
    // event to change it, yet reads Closed.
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
    // True from the increment of the worker's count to the matching decrement. Open, Close and
    // abandon() may all try to give the count back; the flag lets just the first do so.
    bool m_countedConnecting = false;
    std::weak_ptr<Worker> m_worker;          // expired: shut down since start, so nothing more comes
    std::weak_ptr<Connection> m_connection;  // locked on the worker only
};

bool WebSocket::Impl::start(std::weak_ptr<Delegate> delegate, const std::string& url,
                            const std::string& cookie) {
    if (m_started) return false;
    std::optional<ws::Address> address = ws::parseAddress(url);
    if (!address) {
        log("WebSocket: not a ws:// or wss:// address");
        return false;
    }
    // The explicit length 3 puts the NUL among the bytes searched for; without it the set would
    // end at the LF.
    if (cookie.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        log("WebSocket: the cookie holds a line break");
        return false;
    }
    // Set once the checks have passed: an init() refused for its address or cookie can be tried
    // again, but a started socket cannot be reused, even after it closes.
    m_started = true;
    m_delegate = std::move(delegate);
    m_state = State::Connecting;

    Service& service = Service::instance();
    std::shared_ptr<Worker> worker = service.worker();
    m_worker = worker;
    ++worker->connecting;
    m_countedConnecting = true;

    // For "  a=1 " the first non-blank is at 2 and the last at 4, so 4 + 1 - 2 = 3 bytes are kept:
    // "a=1". A cookie of blanks alone becomes empty.
    const size_t first = cookie.find_first_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? "" : cookie.substr(first, cookie.find_last_not_of(" \t") + 1 - first);
    // setTrustedCertificates() stores a new string rather than changing the old one, so the worker
    // can read the PEM shared here without a lock.
    ws::ConnectionSettings settings{std::move(*address), trimmed, service.handshakeTimeout,
                                    service.trustedPem};
    // The mailbox can outlive this Impl, hence the weak pointer. Once locked, it keeps the Impl
    // alive while a callback destroys the WebSocket in the middle of a batch.
    auto mailbox = std::make_shared<ws::Mailbox>([weak = weak_from_this()](const Batch& batch) {
        if (auto self = weak.lock()) self->deliver(batch);
    });
    const bool secure = settings.address.secure;
    std::shared_ptr<Connection> connection =
        secure ? ws::makeTlsConnection(worker->context(), std::move(settings), std::move(mailbox))
               : ws::makePlainConnection(worker->context(), std::move(settings), std::move(mailbox));
    m_connection = connection;
    // The handler carries the strong reference over to the worker; this side keeps just the weak
    // one.
    asio::post(worker->context(), [connection = std::move(connection)] { connection->start(); });
    return true;
}

// Locking the weak pointer inside the handler keeps the main thread from ever owning the last
// reference to a running connection. As one thread runs the context, posted calls keep their
// order, so a send() cannot overtake start().
template <class Call>
void WebSocket::Impl::toConnection(Call call) {
    std::shared_ptr<Worker> worker = m_worker.lock();
    if (!worker) return;
    asio::post(worker->context(), [weak = m_connection, call = std::move(call)]() mutable {
        if (auto connection = weak.lock()) call(*connection);
    });
}

// The text is copied because the caller's view may end before the worker runs. True means handed
// over, not received by the peer.
bool WebSocket::Impl::send(std::string_view text) {
    if (readyState() != State::Open) return false;
    toConnection(
        [text = std::string(text)](Connection& connection) mutable { connection.send(std::move(text)); });
    return true;
}

// From here send() refuses, while Closed comes later, with the Close event. A second call finds
// Closing and does nothing.
void WebSocket::Impl::close() {
    const State state = readyState();
    if (state != State::Connecting && state != State::Open) return;
    m_state = State::Closing;
    toConnection([](Connection& connection) { connection.close(); });
}

// Without an owner deliver() returns before handling another event, so the connecting count has to
// be given back here rather than by Open or Close.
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
        // Locked anew for each event, so the delegate stays alive through its callback. When it is
        // gone, m_state still follows the events.
        const std::shared_ptr<Delegate> delegate = m_delegate.lock();
        switch (event.kind) {
            case Event::Kind::Open:
                leaveConnecting();
                // An Open event may already be queued when close() is called; onOpen still runs,
                // but the state stays Closing.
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
                // Gives the count back for an attempt that never opened. The state changes before
                // the callback, so onClose sees Closed.
                leaveConnecting();
                m_state = State::Closed;
                if (delegate) delegate->onClose(*m_owner, event.code);
                break;
        }
    }
}

// ---- 4. WebSocket ------------------------------------------------------------------------------------

WebSocket::WebSocket() : m_impl(std::make_shared<Impl>(this)) {}

WebSocket::~WebSocket() {
    m_impl->abandon();
}

bool WebSocket::init(std::weak_ptr<Delegate> delegate, const std::string& url, const std::string& cookie) {
    VANTOR_ASSERT_MAIN_THREAD();
    return m_impl->start(std::move(delegate), url, cookie);
}

bool WebSocket::send(std::string_view text) {
    VANTOR_ASSERT_MAIN_THREAD();
    return m_impl->send(text);
}

void WebSocket::close() {
    VANTOR_ASSERT_MAIN_THREAD();
    m_impl->close();
}

WebSocket::State WebSocket::getReadyState() const {
    return m_impl->readyState();
}

void WebSocket::setHandshakeTimeout(std::chrono::milliseconds timeout) {
    Service::instance().handshakeTimeout = timeout;
}

void WebSocket::setTrustedCertificates(std::string pem) {
    // The warning does not stop the text from being stored.
    if (!pem.empty() && ws::countCertificates(pem) == 0)
        log("WebSocket::setTrustedCertificates: the text holds no PEM certificate; wss:// will trust "
            "nothing");
    Service::instance().trustedPem = std::make_shared<const std::string>(std::move(pem));
}

void WebSocket::shutdown() {
    VANTOR_ASSERT_MAIN_THREAD();
    Service::instance().shutdown();
}

}  // namespace engine
