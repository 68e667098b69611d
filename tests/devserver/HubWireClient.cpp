/*
 * Drives one WebSocket connection from a single thread, with blocking methods laid over
 * asynchronous reads. Nothing runs in the background: received frames reach the queue only while
 * some method is pumping the I/O context. Waiting methods look through that queue and take out
 * what they match, leaving other frames for later calls. Plain HTTP requests go over short-lived
 * connections of their own, so they neither advance the WebSocket nor disturb its queue. Sending
 * needs an open connection, which a successful handshake sets up and the first read error ends.
 */
#include "HubWireClient.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "net/Encoding.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// The context is declared before the stream, so it is destroyed after it. The stream is optional
// because each handshake builds a new one in place, while the context and the queue live as long
// as the client.
struct HubWireClient::Impl {
    asio::io_context io;
    std::optional<websocket::stream<beast::tcp_stream>> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> frames;
    bool open = false;

    // Keeps one read outstanding: the handler queues the frame and starts the next read. The first
    // error, an orderly close included, ends the chain and clears `open`, which is how the rest of
    // the client learns that the connection is over.
    void readLoop() {
        ws->async_read(buffer, [this](beast::error_code error, size_t) {
            if (error) {
                open = false;
                return;
            }
            frames.push_back(beast::buffers_to_string(buffer.data()));
            // Beast appends each message to the buffer, so without this the next queued frame
            // would begin with the text of this one.
            buffer.consume(buffer.size());
            readLoop();
        });
    }

    // Runs the client's I/O until `done` holds, the time runs out or nothing is left to wait for.
    template <class Done>
    bool pump(Done done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            // A context that ran out of work stays stopped and would return at once from every
            // run. If the connection is closed, no read is left to change anything, so the
            // condition gets its last check. If it is open, as after a new handshake following an
            // ended connection, the context must be restarted for the new read to be served.
            if (io.stopped()) {
                if (!open) return done();
                io.restart();
            }
            // At most one handler runs before the condition is checked again, so the wait ends as
            // soon as the condition holds and later frames stay unread.
            io.run_one_for(deadline - now);
        }
        return true;
    }

    // The first queued frame that `match` accepts, taken out of the queue. `match` may leave in the
    // frame what it did not take (a frame of several invocations); an emptied frame leaves the queue.
    template <class Match>
    std::optional<std::string> take(Match match, std::chrono::milliseconds timeout) {
        // Keeps the frame as it was before `match` changed it. A frame left unchanged counts as
        // taken whole and is erased, as is an emptied one; a frame shortened but not empty keeps
        // its place in the queue. Since the queue is searched before any waiting, a frame that
        // arrived earlier is found even with a timeout of zero.
        std::optional<std::string> found;
        auto look = [&] {
            for (auto it = frames.begin(); it != frames.end(); ++it) {
                const std::string frame = *it;
                if (!match(*it)) continue;
                found = frame;
                if (it->empty() || *it == frame) frames.erase(it);
                return true;
            }
            return false;
        };
        pump(look, timeout);
        return found;
    }
};

HubWireClient::HubWireClient() : m_impl(std::make_unique<Impl>()) {}

HubWireClient::~HubWireClient() {
    if (m_impl->open) drop();
}

// The status is set only after the whole response has been read, so a failure at any step, even in
// the middle of the body, leaves it 0.
HubWireClient::HttpResult HubWireClient::get(uint16_t port, const std::string& target,
                                             const std::string& cookie) {
    HttpResult result;
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code error;
    stream.socket().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
    if (error) return result;
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    if (!cookie.empty()) request.set(http::field::cookie, cookie);
    http::write(stream, request, error);
    if (error) return result;
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response, error);
    if (error) return result;
    result.status = static_cast<int>(response.result_int());
    result.body = response.body();
    return result;
}

// The steps depend on each other: the token from negotiate goes into the query of both connect and
// start, and start is requested only after the init frame has arrived over the WebSocket. A
// failure at the init frame or at start returns false with the WebSocket still open.
bool HubWireClient::connect(uint16_t port, const std::string& basePath, const std::string& hub,
                            const std::string& cookie, bool start) {
    m_hub = hub;
    const std::string data = percentEncode("[{\"name\":\"" + hub + "\"}]");
    const HttpResult negotiated =
        get(port, basePath + "/negotiate?clientProtocol=1.5&connectionData=" + data, cookie);
    rapidjson::Document document;
    document.Parse(negotiated.body.c_str());
    if (negotiated.status != 200 || !document.IsObject() || !document.HasMember("ConnectionToken")) {
        m_error = "negotiate: " + std::to_string(negotiated.status) + " " + negotiated.body;
        return false;
    }
    m_token = document["ConnectionToken"].GetString();
    const std::string query =
        "?transport=webSockets&clientProtocol=1.5&connectionToken=" + percentEncode(m_token) +
        "&connectionData=" + data;
    // The handshake reports only success or failure, so after a refusal the same target is
    // requested again as plain HTTP to get a status for the error text.
    if (!handshake(port, basePath + "/connect" + query, cookie)) {
        m_error =
            "connect refused: " + std::to_string(upgradeStatus(port, basePath + "/connect" + query, cookie));
        return false;
    }
    // Taking the init frame also removes it from the queue, so nextFrame() will not return it
    // later.
    if (!m_impl->take([](const std::string& frame) { return frame.find("\"S\":1") != std::string::npos; },
                      std::chrono::seconds(5))) {
        m_error = "no init frame";
        return false;
    }
    if (start) {
        const HttpResult started = get(port, basePath + "/start" + query, cookie);
        if (started.status != 200) {
            m_error = "start: " + std::to_string(started.status) + " " + started.body;
            return false;
        }
    }
    return true;
}

int HubWireClient::upgradeStatus(uint16_t port, const std::string& target, const std::string& cookie) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code error;
    stream.socket().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
    if (error) return 0;
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::sec_websocket_version, "13");
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    if (!cookie.empty()) request.set(http::field::cookie, cookie);
    http::write(stream, request, error);
    if (error) return 0;
    beast::flat_buffer buffer;
    http::response_parser<http::empty_body> response;
    response.skip(false);
    // Only the header is read, because after a 101 the stream carries WebSocket frames and not an
    // HTTP body.
    http::read_header(stream, buffer, response, error);
    if (error) return 0;
    return static_cast<int>(response.get().result_int());
}

bool HubWireClient::handshake(uint16_t port, const std::string& target, const std::string& cookie) {
    Impl& impl = *m_impl;
    impl.ws.emplace(impl.io);
    beast::error_code error;
    beast::get_lowest_layer(*impl.ws).socket().connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
    if (error) return false;
    // The decorator edits the upgrade request while the handshake builds it, so it has to be set
    // before that call.
    impl.ws->set_option(websocket::stream_base::decorator([cookie](websocket::request_type& request) {
        if (!cookie.empty()) request.set(http::field::cookie, cookie);
    }));
    impl.ws->handshake("127.0.0.1:" + std::to_string(port), target, error);
    if (error) return false;
    impl.open = true;
    impl.readLoop();
    return true;
}

// An error text wins over a result. For example, {"I":"3","R":1} gives "1", while a string, a bool
// or a fraction such as 1.5 gives "(other)".
std::string hubOutcome(const std::optional<std::string>& frame) {
    if (!frame) return "(no answer)";
    rapidjson::Document reply;
    reply.Parse(frame->c_str());
    if (!reply.IsObject()) return "(no object)";
    if (reply.HasMember("E") && reply["E"].IsString()) return std::string("E:") + reply["E"].GetString();
    if (!reply.HasMember("R")) return "(no result)";
    const auto& result = reply["R"];
    return result.IsInt64() ? std::to_string(result.GetInt64()) : result.IsNull() ? "null" : "(other)";
}

std::string HubWireClient::invoke(const std::string& method, const std::string& arguments) {
    return invokeOn(m_hub, method, arguments);
}

// `arguments` is pasted between the brackets unescaped, so it must be JSON values without the
// outer brackets: 5,"a" becomes "A":[5,"a"]. The counter runs on across connections, so one client
// does not reuse an id. The id is returned even if the connection is closed and nothing was sent.
std::string HubWireClient::invokeOn(const std::string& hub, const std::string& method,
                                    const std::string& arguments) {
    const std::string id = std::to_string(m_counter++);
    sendRaw("{\"H\":\"" + hub + "\",\"M\":\"" + method + "\",\"A\":[" + arguments + "],\"I\":\"" + id +
            "\"}");
    return id;
}

void HubWireClient::sendRaw(const std::string& text) {
    Impl& impl = *m_impl;
    if (!impl.open) return;
    // The buffer given to the write only refers to these bytes, so the handler shares ownership to
    // keep them alive until it has run.
    auto frame = std::make_shared<std::string>(text);
    bool written = false;
    impl.ws->text(true);
    impl.ws->async_write(asio::buffer(*frame),
                         [frame, &written](beast::error_code, size_t) { written = true; });
    impl.pump([&] { return written; }, std::chrono::seconds(5));
}

void HubWireClient::sendHalfFrame(const std::string& text) {
    Impl& impl = *m_impl;
    if (!impl.open) return;
    // FIN + text, masked with a zero key (so the payload goes as it is), 16-bit length.
    std::string frame = {'\x81',
                         static_cast<char>(0x80 | 126),
                         static_cast<char>((text.size() >> 8) & 0xff),
                         static_cast<char>(text.size() & 0xff),
                         0,
                         0,
                         0,
                         0};
    frame += text.substr(0, text.size() / 2);
    beast::error_code ignored;
    asio::write(beast::get_lowest_layer(*impl.ws).socket(), asio::buffer(frame), ignored);
}

std::optional<std::string> HubWireClient::reply(const std::string& invocation,
                                                std::chrono::milliseconds timeout) {
    // The closing quote is part of the key, so invocation 1 does not match the reply to 12.
    const std::string key = "\"I\":\"" + invocation + "\"";
    return m_impl->take(
        [&](const std::string& frame) {
            // Frames with an "M" array carry hub-to-client calls, whose arguments could hold the
            // same text as the key, so they are passed over.
            return frame.find(key) != std::string::npos && frame.find("\"M\":[") == std::string::npos;
        },
        timeout);
}

std::optional<std::string> HubWireClient::call(const std::string& method, const std::string& arguments,
                                               std::chrono::milliseconds timeout) {
    return reply(invoke(method, arguments), timeout);
}

std::optional<std::string> HubWireClient::callOn(const std::string& hub, const std::string& method,
                                                 const std::string& arguments,
                                                 std::chrono::milliseconds timeout) {
    return reply(invokeOn(hub, method, arguments), timeout);
}

// With calls a and b in one frame, asking for b returns b's arguments and puts the frame back
// holding only a. When the last call is taken the frame becomes empty, which makes take() drop it.
std::optional<std::string> HubWireClient::clientCall(const std::string& method,
                                                     std::chrono::milliseconds timeout) {
    std::optional<std::string> arguments;
    auto textOf = [](const rapidjson::Value& value) {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        value.Accept(writer);
        return std::string(text.GetString());
    };
    // The call is taken out of its frame; the frame's other calls stay queued.
    m_impl->take(
        [&](std::string& frame) {
            rapidjson::Document document;
            document.Parse(frame.c_str());
            if (!document.IsObject() || !document.HasMember("M") || !document["M"].IsArray()) return false;
            auto& messages = document["M"];
            for (auto message = messages.Begin(); message != messages.End(); ++message) {
                if (!message->IsObject() || !message->HasMember("M") || !(*message)["M"].IsString() ||
                    method != (*message)["M"].GetString() || !message->HasMember("A"))
                    continue;
                // The arguments are copied out as text first, because erasing the call destroys
                // them.
                arguments = textOf((*message)["A"]);
                messages.Erase(message);
                frame = messages.Empty() ? std::string() : textOf(document);
                return true;
            }
            return false;
        },
        timeout);
    return arguments;
}

std::optional<std::string> HubWireClient::nextFrame(std::chrono::milliseconds timeout) {
    return m_impl->take([](const std::string&) { return true; }, timeout);
}

bool HubWireClient::waitClosed(std::chrono::milliseconds timeout) {
    return m_impl->pump([this] { return !m_impl->open; }, timeout);
}

bool HubWireClient::closed() const {
    return !m_impl->open;
}

// The close handler does nothing; the wait is for the pending read to fail once the closing
// handshake is done, which clears `open`.
void HubWireClient::close() {
    Impl& impl = *m_impl;
    if (!impl.open) return;
    impl.ws->async_close(websocket::close_code::normal, [](beast::error_code) {});
    waitClosed();
}

void HubWireClient::drop() {
    Impl& impl = *m_impl;
    if (!impl.ws) return;
    auto& socket = beast::get_lowest_layer(*impl.ws).socket();
    beast::error_code ignored;
    // A reset rather than an orderly end: the server learns of it only from the broken stream.
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
    // Closing the socket aborts the pending read, but its handler runs only when pumped. Running
    // it here keeps it from being left over for a later wait or the destructor.
    impl.pump([&] { return !impl.open; }, std::chrono::seconds(2));
    impl.open = false;
}
