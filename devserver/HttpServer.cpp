#include "devserver/HttpServer.h"

// Contents
//   1. Reading a request: the parser's limits, refusals, conversions between Beast messages and ours
//   2. WebSocket session
//   3. HTTP session
//   4. HttpServer

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <cstdio>
#include <deque>
#include <optional>
#include <vector>

namespace devserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    // One listening socket and the timer of its next try after a failed accept.
    struct Listener {
        explicit Listener(asio::io_context& io) : acceptor(io), retry(io) {}
        tcp::acceptor acceptor;
        asio::steady_timer retry;
        uint16_t port = 0;
        uint64_t failures = 0;  // failed accepts since the last good one
    };

    EventLoop& loop;
    asio::io_context& io;
    Routes routes;
    std::vector<std::unique_ptr<Listener>> listeners;
    // Every connection with the way to end it; entries of ended connections are swept out.
    std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> closers;
    bool closed = false;

    Impl(EventLoop& l, Routes r)
        : loop(l), io(*static_cast<asio::io_context*>(l.nativeContext())), routes(std::move(r)) {}
    void accept(Listener& listener);
    void acceptFailed(Listener& listener, const beast::error_code& error);

    void track(const std::shared_ptr<void>& session, std::function<void()> closer) {
        if (closers.size() >= sweepAt) {
            std::erase_if(closers, [](const auto& entry) { return entry.first.expired(); });
            sweepAt = std::max<size_t>(1024, closers.size() * 2);
        }
        closers.emplace_back(session, std::move(closer));
    }
    size_t sweepAt = 1024;
};

namespace {

// ---- 1. Reading a request ------------------------------------------------------------------------

using RequestParser = http::request_parser<http::string_body>;

// A fresh parser with the limits of every request.
void limitParser(RequestParser& parser) {
    parser.header_limit(HttpServer::kHeaderLimit);
    parser.body_limit(HttpServer::kBodyLimit);
}

std::string_view bufferText(const beast::flat_buffer& buffer) {
    return {static_cast<const char*>(buffer.data().data()), buffer.data().size()};
}

// Header fields over the limit get 431, a request line over it 414 (a target too long) or 400. The
// parser reads the request line only once the header's end has arrived, unless it came in one read
// with what followed, so whether it got to the line says nothing: the line is read again here, alone.
int refusalForLongHeader(const RequestParser& parser, std::string_view unparsed) {
    if (!parser.get().target().empty()) return 431;
    const size_t end = unparsed.find("\r\n");
    const std::string line = end == std::string_view::npos ? std::string(unparsed) + " HTTP/1.1"
                                                           : std::string(unparsed.substr(0, end));
    RequestParser alone;
    alone.header_limit(static_cast<uint32_t>(line.size() + 8));
    beast::error_code error;
    alone.put(asio::buffer(line + "\r\n\r\n"), error);
    if (error || !alone.is_header_done()) return 400;
    return end < HttpServer::kHeaderLimit ? 431 : 414;
}

// The status a request that could not be read is refused with; 0 when there is nobody to answer
// (the client closed or went quiet). `unparsed` is what the parser has not taken: while it reads the
// request line, all of it.
int refusalFor(const beast::error_code& error, const RequestParser& parser, std::string_view unparsed) {
    if (error.category() != http::make_error_code(http::error::bad_method).category()) return 0;
    switch (static_cast<http::error>(error.value())) {
        case http::error::end_of_stream:
        case http::error::partial_message:
        case http::error::need_more:
        case http::error::need_buffer:
        case http::error::stale_parser:
        case http::error::short_read:
            return 0;
        case http::error::header_limit:
            return refusalForLongHeader(parser, unparsed);
        case http::error::body_limit:
            return 413;
        default:
            return 400;
    }
}

std::string refusalText(int status) {
    switch (status) {
        case 413:
            return "Dữ liệu gửi lên quá lớn.";
        case 414:
            return "Địa chỉ yêu cầu quá dài.";
        case 431:
            return "Phần đầu yêu cầu quá lớn.";
        default:
            return "Yêu cầu không hợp lệ.";
    }
}

HttpRequest toRequest(const http::request<http::string_body>& message, bool fromLoopback,
                      uint16_t localPort) {
    HttpRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    const size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) request.query = parseQuery(request.target.substr(question + 1));
    for (const auto& field : message) {
        std::string name(field.name_string());
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers.emplace(std::move(name), std::string(field.value()));
    }
    request.body = message.body();
    request.fromLoopback = fromLoopback;
    request.localPort = localPort;
    return request;
}

http::response<http::string_body> toResponse(const HttpReply& reply, unsigned version, bool keepAlive) {
    http::response<http::string_body> response(static_cast<http::status>(reply.status), version);
    response.set(http::field::server, "vantor-devserver");
    response.set(http::field::content_type, reply.contentType);
    for (const auto& [name, value] : reply.headers)
        response.insert(name, value);
    response.body() = reply.body;
    response.keep_alive(keepAlive);
    response.prepare_payload();
    return response;
}

// ---- 2. WebSocket session ------------------------------------------------------------------------

// The transport under a WebSocket session. Beast writes only its control frames through it (pongs,
// the close handshake); the session writes its text frames itself, every frame of a turn in one
// write. Each write goes out whole before the next starts, so the two never interleave.
class FrameTransport {
public:
    using executor_type = beast::tcp_stream::executor_type;

    explicit FrameTransport(tcp::socket socket) : m_next(std::move(socket)) {}

    executor_type get_executor() noexcept { return m_next.get_executor(); }
    beast::tcp_stream& next_layer() { return m_next; }
    const beast::tcp_stream& next_layer() const { return m_next; }

    template <class Buffers, class Handler>
    auto async_read_some(const Buffers& buffers, Handler&& handler) {
        return m_next.async_read_some(buffers, std::forward<Handler>(handler));
    }

    // Beast's writes: all of the buffers, in turn with the session's.
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token) {
        return asio::async_initiate<Token, void(beast::error_code, size_t)>(
            [this](auto handler, const Buffers& pieces) {
                auto shared = std::make_shared<decltype(handler)>(std::move(handler));
                std::string bytes(asio::buffer_size(pieces), '\0');
                asio::buffer_copy(asio::buffer(bytes), pieces);
                const size_t size = bytes.size();
                write(std::move(bytes),
                      [shared, size](beast::error_code error) { (*shared)(error, error ? 0 : size); });
            },
            token, buffers);
    }

    // The session's frames, already framed.
    void write(std::string bytes, std::function<void(beast::error_code)> done) {
        m_writes.push_back({std::move(bytes), std::move(done)});
        if (m_writes.size() == 1) writeFront();
    }

    template <class Handler>
    friend void async_teardown(beast::role_type role, FrameTransport& transport, Handler&& handler) {
        using beast::websocket::async_teardown;
        async_teardown(role, transport.m_next, std::forward<Handler>(handler));
    }

private:
    struct Write {
        std::string bytes;
        std::function<void(beast::error_code)> done;
    };

    // The front write's owner (a Beast operation or the session) keeps the session, and so this,
    // alive until it completes.
    void writeFront() {
        asio::async_write(m_next, asio::buffer(m_writes.front().bytes),
                          [this](beast::error_code error, size_t) {
                              auto done = std::move(m_writes.front().done);
                              m_writes.pop_front();
                              if (!m_writes.empty()) writeFront();
                              done(error);
                          });
    }

    beast::tcp_stream m_next;
    std::deque<Write> m_writes;
};

// One unmasked, unfragmented text frame, as a server sends it.
void appendTextFrame(std::string& out, const std::string& text) {
    const uint64_t size = text.size();
    out.push_back(static_cast<char>(0x81));
    if (size < 126) {
        out.push_back(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        out.push_back(static_cast<char>(126));
        for (int shift = 8; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((size >> shift) & 0xFF));
    } else {
        out.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    out += text;
}

// Frames are written once the turn that sent them has committed: those sent in a turn wait in
// m_queue until its end, then go out together in one write.
class WebSocketSession : public WebSocketPeer, public std::enable_shared_from_this<WebSocketSession> {
public:
    WebSocketSession(tcp::socket socket, std::shared_ptr<WebSocketListener> listener, EventLoop& loop)
        : m_stream(std::move(socket)), m_listener(std::move(listener)), m_loop(loop) {}

    void start(http::request<http::string_body> request) {
        m_stream.read_message_max(HttpServer::kMessageLimit);
        m_stream.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        m_stream.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::server, "vantor-devserver");
        }));
        // Beast answers a close frame with its own; nothing may follow that.
        m_stream.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::close) m_peerClosed = true;
        });
        m_request = std::move(request);
        m_stream.async_accept(m_request, [self = shared_from_this()](beast::error_code error) {
            if (error) return self->finish();
            self->m_listener->onOpen(self);
            self->read();
        });
    }

    void send(std::string text) override {
        if (m_finished || m_closing) return;
        m_queue.push_back(std::move(text));
        if (m_releaseHeld) return;
        m_releaseHeld = true;
        m_loop.holdUntilCommit([self = shared_from_this()](bool committed) { self->release(committed); });
    }

    // The close frame follows the frames sent before it: at once when they are out or on their
    // way, else once their turn has committed.
    void close() override {
        if (m_finished || m_closing) return;
        m_closing = true;
        if (m_queue.empty()) closeNow();
    }

    void shutdown() {
        beast::error_code ignored;
        beast::get_lowest_layer(m_stream).socket().close(ignored);
    }

private:
    void read() {
        m_stream.async_read(m_buffer, [self = shared_from_this()](beast::error_code error, size_t) {
            if (error) return self->finish();
            if (self->m_stream.got_text())
                self->m_listener->onText(beast::buffers_to_string(self->m_buffer.data()));
            self->m_buffer.consume(self->m_buffer.size());
            self->read();
        });
    }

    // The end of a turn that queued frames: they go out, unless the turn's changes were lost, when
    // the connection ends without them.
    void release(bool committed) {
        m_releaseHeld = false;
        if (m_finished || m_peerClosed) return;
        if (!committed) return shutdown();
        std::string bytes;
        for (const std::string& text : m_queue)
            appendTextFrame(bytes, text);
        m_queue.clear();
        m_stream.next_layer().write(std::move(bytes), [self = shared_from_this()](beast::error_code error) {
            if (error) self->finish();
        });
        if (m_closing) closeNow();
    }

    void closeNow() {
        m_stream.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
            // The read loop ends with the peer's answering close frame and calls finish().
        });
    }

    void finish() {
        if (m_finished) return;
        m_finished = true;
        m_queue.clear();
        auto listener = std::move(m_listener);
        if (listener) listener->onClosed();
    }

    websocket::stream<FrameTransport> m_stream;
    std::shared_ptr<WebSocketListener> m_listener;
    http::request<http::string_body> m_request;
    beast::flat_buffer m_buffer;
    EventLoop& m_loop;
    std::deque<std::string> m_queue;  // the frames of this turn
    bool m_releaseHeld = false;       // a release waits for the end of the turn
    bool m_closing = false;
    bool m_peerClosed = false;
    bool m_finished = false;
};

// ---- 3. HTTP session -----------------------------------------------------------------------------

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server)
        : m_stream(std::move(socket)), m_server(std::move(server)) {
        beast::error_code ignored;
        m_remote = m_stream.socket().remote_endpoint(ignored);
        m_localPort = m_stream.socket().local_endpoint(ignored).port();
    }

    void read() {
        m_parser.emplace();
        limitParser(*m_parser);
        // A client that says nothing for a minute is gone; keep-alive connections are reused sooner.
        m_stream.expires_after(std::chrono::seconds(60));
        http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code error, size_t) { self->onRead(error); });
    }

    void shutdown() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.socket().close(ignored);
    }

private:
    void onRead(beast::error_code error) {
        if (error) {
            const int refusal = refusalFor(error, *m_parser, bufferText(m_buffer));
            return refusal ? refuse(refusal) : shutdown();
        }
        auto message = m_parser->release();
        const HttpRequest request = toRequest(message, m_remote.address().is_loopback(), m_localPort);
        if (websocket::is_upgrade(message)) {
            HttpReply refusal = HttpReply::text(400, refusalText(400));
            auto listener = m_server->routes.upgrade ? m_server->routes.upgrade(request, refusal) : nullptr;
            if (!listener) return write(toResponse(refusal, message.version(), false));
            auto session = std::make_shared<WebSocketSession>(m_stream.release_socket(), std::move(listener),
                                                              m_server->loop);
            m_server->track(session, [weak = std::weak_ptr(session)] {
                if (auto live = weak.lock()) live->shutdown();
            });
            session->start(std::move(message));
            return;
        }
        HttpReply reply = m_server->routes.http(request);
        if (reply.fault == HttpReply::Fault::Drop) return shutdown();
        auto response = toResponse(reply, message.version(), message.keep_alive());
        if (reply.delayMs > 0) {
            auto timer = std::make_shared<asio::steady_timer>(m_stream.get_executor(),
                                                              std::chrono::milliseconds(reply.delayMs));
            timer->async_wait([self = shared_from_this(), timer,
                               response = std::move(response)](beast::error_code wait) mutable {
                if (!wait) self->write(std::move(response));
            });
            return;
        }
        write(std::move(response));
    }

    // The reply goes out once the turn that made it has committed; a turn whose changes were lost
    // ends the connection without it.
    void write(http::response<http::string_body> response) {
        auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
        m_server->loop.holdUntilCommit([self = shared_from_this(), shared](bool committed) {
            if (!committed) return self->shutdown();
            self->writeNow(shared);
        });
    }

    void writeNow(const std::shared_ptr<http::response<http::string_body>>& shared) {
        m_stream.expires_after(std::chrono::seconds(60));
        http::async_write(m_stream, *shared,
                          [self = shared_from_this(), shared](beast::error_code error, size_t) {
                              if (error || !shared->keep_alive()) return self->shutdown();
                              self->read();
                          });
    }

    // The answer to a request that could not be read, then the end of the connection.
    void refuse(int status) {
        auto shared = std::make_shared<http::response<http::string_body>>(
            toResponse(HttpReply::text(status, refusalText(status)), 11, false));
        m_stream.expires_after(std::chrono::seconds(60));
        http::async_write(m_stream, *shared,
                          [self = shared_from_this(), shared](beast::error_code error, size_t) {
                              if (error) return self->shutdown();
                              beast::error_code ignored;
                              self->m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              self->m_buffer.consume(self->m_buffer.size());
                              self->m_stream.expires_after(kDrainTime);
                              self->drain(0);
                          });
    }

    // The rest of a refused request may still be on its way. Closing with it unread would reset the
    // connection, and a reset can take the answer with it before the client reads it, so what comes
    // is read and dropped until the client closes, for a bounded time and amount.
    void drain(size_t drained) {
        if (drained > kDrainLimit) return shutdown();
        m_stream.async_read_some(m_buffer.prepare(16 * 1024),
                                 [self = shared_from_this(), drained](beast::error_code error, size_t n) {
                                     if (error) return self->shutdown();
                                     self->m_buffer.consume(self->m_buffer.size());
                                     self->drain(drained + n);
                                 });
    }

    static constexpr auto kDrainTime = std::chrono::seconds(5);
    static constexpr size_t kDrainLimit = 1024 * 1024;

    beast::tcp_stream m_stream;
    std::shared_ptr<HttpServer::Impl> m_server;
    tcp::endpoint m_remote;
    uint16_t m_localPort = 0;
    beast::flat_buffer m_buffer;
    std::optional<RequestParser> m_parser;
};

}  // namespace

// ---- 4. HttpServer -------------------------------------------------------------------------------

void HttpServer::Impl::accept(Listener& listener) {
    listener.acceptor.async_accept(
        [self = shared_from_this(), &listener](beast::error_code error, tcp::socket socket) {
            if (self->closed) return;
            if (error) return self->acceptFailed(listener, error);
            if (listener.failures > 0) {
                std::fprintf(stderr, "vantor-devserver: port %u accepts again after %llu failed accepts\n",
                             listener.port, static_cast<unsigned long long>(listener.failures));
                listener.failures = 0;
            }
            auto session = std::make_shared<HttpSession>(std::move(socket), self);
            self->track(session, [weak = std::weak_ptr(session)] {
                if (auto live = weak.lock()) live->shutdown();
            });
            session->read();
            self->accept(listener);
        });
}

// A failed accept never ends the listener: out of descriptors, the waiting connection stays in the
// backlog and is taken once a connection ends. The pause keeps the loop from spinning on it, and
// only the first failure of a run is logged.
void HttpServer::Impl::acceptFailed(Listener& listener, const beast::error_code& error) {
    if (listener.failures++ == 0)
        std::fprintf(stderr, "vantor-devserver: port %u cannot accept a connection (%s); trying again\n",
                     listener.port, error.message().c_str());
    listener.retry.expires_after(kAcceptRetry);
    listener.retry.async_wait([self = shared_from_this(), &listener](beast::error_code wait) {
        if (!wait && !self->closed) self->accept(listener);
    });
}

HttpServer::Reading HttpServer::readRequest(std::string_view bytes, size_t piece) {
    Reading reading;
    RequestParser parser;
    limitParser(parser);
    // As http::async_read does: the parser takes what it can of what has arrived, then waits for more.
    parser.eager(true);
    beast::flat_buffer buffer;
    beast::error_code error;
    piece = std::max<size_t>(piece, 1);
    for (size_t offset = 0; !error && !parser.is_done();) {
        if (offset == bytes.size()) {
            if (!parser.got_some()) return reading;
            parser.put_eof(error);
            if (!error && !parser.is_done()) return reading;
            break;
        }
        const size_t n = std::min(piece, bytes.size() - offset);
        buffer.commit(asio::buffer_copy(buffer.prepare(n), asio::buffer(bytes.data() + offset, n)));
        offset += n;
        for (;;) {
            const size_t used = parser.put(buffer.data(), error);
            buffer.consume(used);
            if (error == http::error::need_more) error = {};
            if (error || parser.is_done() || used == 0) break;
        }
    }
    if (error) {
        reading.refusal = refusalFor(error, parser, bufferText(buffer));
        return reading;
    }
    reading.upgrade = websocket::is_upgrade(parser.get());
    reading.request = toRequest(parser.get(), false, 0);
    return reading;
}

HttpServer::HttpServer(EventLoop& loop, Routes routes)
    : m_impl(std::make_shared<Impl>(loop, std::move(routes))) {}

HttpServer::~HttpServer() {
    close();
}

uint16_t HttpServer::listen(uint16_t port) {
    auto listener = std::make_unique<Impl::Listener>(m_impl->io);
    tcp::acceptor& acceptor = listener->acceptor;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    const uint16_t bound = acceptor.local_endpoint().port();
    listener->port = bound;
    m_impl->accept(*listener);
    m_impl->listeners.push_back(std::move(listener));
    return bound;
}

void HttpServer::close() {
    m_impl->closed = true;
    for (auto& listener : m_impl->listeners) {
        beast::error_code ignored;
        listener->acceptor.close(ignored);
        listener->retry.cancel();
    }
    auto closers = std::move(m_impl->closers);
    for (auto& [session, closer] : closers)
        closer();
}

}  // namespace devserver
