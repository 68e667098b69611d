// Contents
//   1. Canned responses
//   2. Session: one connection, plain or TLS, read with our own framing so the raw header is kept
//   3. LoopbackHttpServer
#include "support/LoopbackHttpServer.h"

#include <array>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/SelfSignedCertificate.h"

namespace testsupport {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// ---- 1. Canned responses ------------------------------------------------------------------------

CannedResponse CannedResponse::text(int status, std::string body) {
    // Sets no Content-Length itself; serialize() works it out from the body.
    CannedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "text/plain"}};
    response.body = std::move(body);
    return response;
}

// An empty string does not send an empty answer: serialize() takes an empty raw as unset and
// builds a 200 with no body.
CannedResponse CannedResponse::rawBytes(std::string bytes) {
    CannedResponse response;
    response.raw = std::move(bytes);
    return response;
}

CannedResponse CannedResponse::silence() {
    CannedResponse response;
    response.neverAnswer = true;
    return response;
}

namespace {

// Raw bytes go out untouched, with no length or Connection header added. For other answers,
// keepAlive false adds "Connection: close".
std::string serialize(const CannedResponse& canned, bool keepAlive) {
    if (!canned.raw.empty()) return canned.raw;
    http::response<http::string_body> response;
    response.version(11);
    response.result(static_cast<unsigned>(canned.status));
    bool sized = false;
    for (const auto& [name, value] : canned.headers) {
        response.insert(name, value);
        sized = sized || http::field::content_length == http::string_to_field(name) ||
                http::field::transfer_encoding == http::string_to_field(name);
    }
    response.body() = canned.body;
    // A length given by the test wins, even when it does not match the body. Otherwise a body of
    // "hello" gets Content-Length 5.
    if (!sized) response.set(http::field::content_length, std::to_string(canned.body.size()));
    if (!keepAlive) response.set(http::field::connection, "close");
    std::ostringstream out;
    out << response;
    return out.str();
}

// Each pass steps over the CRLF before a line and cuts up to the next one. In "GET /
// HTTP/1.1\r\nHost: a\r\n\r\n" the first CRLF is at 14, so "Host: a" is cut from 16 to 23. The
// next start, 25, is itself a CRLF, the blank line, and ends the loop.
std::vector<std::string> headerLinesOf(const std::string& rawHeader) {
    std::vector<std::string> lines;
    size_t start = rawHeader.find("\r\n");  // the request line is not a header line
    while (start != std::string::npos) {
        start += 2;
        const size_t end = rawHeader.find("\r\n", start);
        if (end == std::string::npos || end == start) break;
        lines.push_back(rawHeader.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string pathOf(const std::string& target) {
    // Without a '?' find() gives npos and the whole target is kept; "/a?x=1" becomes "/a".
    return target.substr(0, target.find('?'));
}

}  // namespace

// ---- 2. Session ---------------------------------------------------------------------------------

struct LoopbackHttpServer::Impl {
    // Gives plain and TLS sessions, two unrelated template types, one base so that stop() can
    // close them from a single list.
    class SessionBase {
    public:
        virtual ~SessionBase() = default;
        virtual void close() = 0;
    };

    template <class Stream>
    class Session;

    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::optional<asio::ssl::context> tls;
    SelfSignedCertificate pem;
    Transport transport = Transport::Plain;
    uint16_t port = 0;
    std::thread thread;
    // Weak, because a session is kept alive by the handlers of its pending operations. Entries of
    // ended connections stay here, expired, until stop() clears the list.
    std::vector<std::weak_ptr<SessionBase>> sessions;  // server thread only

    // Guards routes, recorded and connections, which the server thread shares with callers.
    // transport, port and the certificate need no lock against that thread, since start() sets
    // them before creating it.
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::map<std::string, Handler> routes;
    std::vector<RecordedRequest> recorded;
    int connections = 0;

    void accept();

    // Records the request and picks its answer; runs on the server thread.
    CannedResponse answer(const RecordedRequest& request) {
        // The handler is copied under the lock and called after its release, so it may itself call
        // requests() or route(), which take the same mutex.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            recorded.push_back(request);
            auto found = routes.find(pathOf(request.target));
            if (found != routes.end()) handler = found->second;
        }
        // Waiters wake before the handler runs, so a request counted by waitForRequests() may not
        // have been answered yet.
        arrived.notify_all();
        return handler ? handler(request) : CannedResponse::text(404, "no route");
    }
};

template <class Stream>
class LoopbackHttpServer::Impl::Session : public SessionBase,
                                          public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(Stream stream, Impl& server, int connection)
        : m_stream(std::move(stream)), m_timer(server.io), m_server(server), m_connection(connection) {}

    // Uses shared_from_this(), so a shared_ptr must already own the session; the constructor
    // cannot call it.
    void begin() {
        if constexpr (std::is_same_v<Stream, tcp::socket>) {
            readMore();
        } else {
            m_stream.async_handshake(
                asio::ssl::stream_base::server,
                [self = this->shared_from_this()](const boost::system::error_code& error) {
                    if (!error) self->readMore();
                });
        }
    }

    // Cancelling the timer ends a paused answer, and closing the socket makes pending reads and
    // writes fail; their handlers then let go of the session.
    void close() override {
        boost::system::error_code ignored;
        m_timer.cancel();
        m_stream.lowest_layer().close(ignored);
    }

private:
    void readMore() {
        m_stream.async_read_some(
            asio::buffer(m_chunk),
            [self = this->shared_from_this()](const boost::system::error_code& error, size_t size) {
                if (error) return;  // the peer closed, or stop()
                // Reading goes on after a silent answer only to notice the peer closing; what
                // arrives is thrown away.
                if (self->m_silent) {
                    self->readMore();
                    return;
                }
                self->m_buffer.append(self->m_chunk.data(), size);
                self->parseBuffered();
            });
    }

    // Beast parses; the raw header is cut from our own buffer first, since Beast keeps no bytes.
    void parseBuffered() {
        // One parser serves one request and survives the returns to readMore(), so a request may
        // arrive in several chunks. With eager set, put() goes on from the header into the body;
        // without it, put() would stop after the header.
        if (!m_parser) {
            m_parser.emplace();
            m_parser->eager(true);
            m_parser->body_limit(64 * 1024 * 1024);
        }
        while (!m_parser->is_done()) {
            // Nothing is parsed until the blank line is in the buffer, so the raw header can be
            // cut whole before put() uses up its bytes.
            if (!m_parser->is_header_done()) {
                const size_t end = m_buffer.find("\r\n\r\n");
                if (end == std::string::npos) return readMore();
                m_rawHeader = m_buffer.substr(0, end + 4);
            }
            if (m_buffer.empty()) return readMore();
            boost::beast::error_code error;
            const size_t used = m_parser->put(asio::buffer(m_buffer), error);
            // Bytes of a following request are not used and stay here for the next parse.
            m_buffer.erase(0, used);
            if (error == http::error::need_more) return readMore();
            if (error) return close();
        }

        // Refers into the parser, so everything needed is copied out before the reset below.
        const auto& message = m_parser->get();
        RecordedRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.rawHeader = m_rawHeader;
        request.headerLines = headerLinesOf(m_rawHeader);
        request.body = message.body();
        request.connection = m_connection;
        const bool keepAlive = message.keep_alive();
        m_parser.reset();

        CannedResponse canned = m_server.answer(request);
        if (canned.neverAnswer) {
            m_silent = true;
            return readMore();
        }
        // Either side can end the connection: the request by its headers, the test by closeAfter.
        // serialize() gets the same flag, so the header it builds agrees.
        const bool staysOpen = keepAlive && !canned.closeAfter;
        auto pieces = std::make_shared<std::vector<std::string>>();
        std::string bytes = serialize(canned, staysOpen);
        // The head is the serialized bytes less the body's length. A body of "abc" gives four
        // pieces, the head, "a", "b" and "c"; with a 50 ms pause the answer takes at least 150 ms.
        // Raw answers are not split.
        if (canned.raw.empty() && canned.pauseBetweenBodyBytes.count() > 0) {
            pieces->push_back(bytes.substr(0, bytes.size() - canned.body.size()));
            for (char byte : canned.body)
                pieces->push_back(std::string(1, byte));
        } else {
            pieces->push_back(std::move(bytes));
        }
        writePiece(std::move(pieces), 0, canned.pauseBetweenBodyBytes, staysOpen);
    }

    // Writes one piece and calls itself for the next from the completion handler, so two writes
    // never overlap on the stream. The shared pointer keeps the strings alive while async_write
    // uses them.
    void writePiece(std::shared_ptr<std::vector<std::string>> pieces, size_t index,
                    std::chrono::milliseconds pause, bool staysOpen) {
        if (index == pieces->size()) {
            if (!staysOpen) return close();
            // The next request may already be in m_buffer, so that is tried first; a read could
            // wait for bytes that have already come.
            return parseBuffered();
        }
        auto write = [self = this->shared_from_this(), pieces, index, pause, staysOpen] {
            asio::async_write(
                self->m_stream, asio::buffer((*pieces)[index]),
                [self, pieces, index, pause, staysOpen](const boost::system::error_code& error, size_t) {
                    if (error) return self->close();
                    self->writePiece(pieces, index + 1, pause, staysOpen);
                });
        };
        // The head goes out at once. A cancelled timer reports an error, which stops the chain.
        if (index == 0 || pause.count() == 0) return write();
        m_timer.expires_after(pause);
        m_timer.async_wait([write](const boost::system::error_code& error) {
            if (!error) write();
        });
    }

    Stream m_stream;
    asio::steady_timer m_timer;
    Impl& m_server;
    int m_connection;
    std::array<char, 4096> m_chunk{};
    std::string m_buffer;
    std::string m_rawHeader;
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_silent = false;
};

void LoopbackHttpServer::Impl::accept() {
    // One accept is pending at a time, and the handler queues the next one last. On error it does
    // not, which lets run() come to an end.
    acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error) return;  // closed by stop()
        int connection = 0;
        {
            std::lock_guard lock(mutex);
            connection = ++connections;
        }
        std::shared_ptr<SessionBase> session;
        if (transport == Transport::Tls) {
            auto tlsSession = std::make_shared<Session<asio::ssl::stream<tcp::socket>>>(
                asio::ssl::stream<tcp::socket>(std::move(socket), *tls), *this, connection);
            tlsSession->begin();
            session = tlsSession;
        } else {
            auto plainSession = std::make_shared<Session<tcp::socket>>(std::move(socket), *this, connection);
            plainSession->begin();
            session = plainSession;
        }
        sessions.push_back(session);
        accept();
    });
}

// ---- 3. LoopbackHttpServer ----------------------------------------------------------------------

LoopbackHttpServer::LoopbackHttpServer() : m_impl(std::make_unique<Impl>()) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

void LoopbackHttpServer::start(Transport transport) {
    Impl& impl = *m_impl;
    impl.transport = transport;
    if (transport == Transport::Tls) {
        impl.pem = makeSelfSignedCertificate("localhost");
        impl.tls.emplace(asio::ssl::context::tls_server);
        impl.tls->use_certificate_chain(asio::buffer(impl.pem.certificatePem));
        impl.tls->use_private_key(asio::buffer(impl.pem.keyPem), asio::ssl::context::pem);
    }
    // Port 0 lets the system choose a free port, which is read back after bind().
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl.acceptor.open(endpoint.protocol());
    impl.acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl.acceptor.bind(endpoint);
    impl.acceptor.listen();
    impl.port = impl.acceptor.local_endpoint().port();
    // An accept must be pending before the thread starts, or run() would find no work and return
    // at once.
    impl.accept();
    impl.thread = std::thread([&impl] { impl.io.run(); });
}

void LoopbackHttpServer::stop() {
    Impl& impl = *m_impl;
    // Not joinable means never started or already stopped. A handler must not call stop(), as the
    // server thread cannot join itself. The closing is posted because the acceptor and the
    // sessions are used on that thread.
    if (!impl.thread.joinable()) return;
    // Once the listener and every connection are closed, their handlers end and run() returns.
    asio::post(impl.io, [&impl] {
        boost::system::error_code ignored;
        impl.acceptor.close(ignored);
        for (auto& weak : impl.sessions) {
            if (auto session = weak.lock()) session->close();
        }
        impl.sessions.clear();
    });
    impl.thread.join();
}

uint16_t LoopbackHttpServer::port() const {
    return m_impl->port;
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    const bool tls = m_impl->transport == Transport::Tls;
    // The certificate is made out to "localhost", so a client that checks the host name needs that
    // name and not the address. The path brings its own leading slash.
    return std::string(tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(m_impl->port) +
           path;
}

const std::string& LoopbackHttpServer::certificatePem() const {
    return m_impl->pem.certificatePem;
}

void LoopbackHttpServer::route(std::string path, Handler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes[std::move(path)] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->recorded;
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    // Counts every request since the server was made, not since this call, so it returns at once
    // when enough are already there.
    return m_impl->arrived.wait_for(lock, timeout, [&] { return m_impl->recorded.size() >= count; });
}

}  // namespace testsupport
