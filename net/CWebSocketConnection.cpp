/*
 * Opens a hub connection in two steps, an HTTP request for a token and then a WebSocket that
 * carries it, and passes what arrives to listeners as a custom event named by m_eventName.
 * Opening, closing and errors are wrapped in the same message shape as the hub's own calls, so
 * listeners handle one format. The object must be owned by a shared_ptr, because the request and
 * the socket hold it weakly.
 */
#include "net/CWebSocketConnection.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/HttpResponse.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "net/HubMessage.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"
#include "net/SessionCookie.h"

namespace {

constexpr const char* kNegotiateTag = "negotiate";
constexpr const char* kStateCursor = "B,0|xFC,4|xFD,1|xFE,0|v_D,4FB";

}  // namespace

CWebSocketConnection::~CWebSocketConnection() {
    if (m_socket) m_socket->close();
}

void CWebSocketConnection::connect(const std::string& connectAddress, const std::string& eventName,
                                   const std::string& hubName, const std::string& negotiateAddress) {
    m_connectAddress = connectAddress;
    m_eventName = eventName;
    m_hubName = hubName;
    // An empty address stores the names and opens nothing. Otherwise the socket opens only from
    // onNegotiated(), and a failed request leaves it unopened with no event sent.
    if (negotiateAddress.empty()) return;
    Http::httpGet(
        [weak = weak_from_this()](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
            if (auto self = weak.lock()) self->onNegotiated(response);
        },
        negotiateAddress, kNegotiateTag, Http::Cookie::Sent);
}

void CWebSocketConnection::onNegotiated(const std::shared_ptr<engine::HttpResponse>& response) {
    if (!response || !response->succeeded()) return;
    const std::string text = Http::getJson(response);
    if (text.empty() || !response->request() || response->request()->tag() != kNegotiateTag) return;
    const rapidjson::Document reply = JsonReader::parse(text);
    if (reply.HasParseError()) return;
    // A reply without a text token opens with an empty one, which the server refuses.
    m_connectionToken = percentEncode(JsonReader(reply).member("ConnectionToken").text());
    wsConnect();
}

void CWebSocketConnection::wsConnect() {
    const std::string address = m_connectAddress +
                                "?transport=webSockets&connectionToken=" + m_connectionToken +
                                "&connectionData=[{\"name\":\"" + m_hubName +
                                "\"}]&tid=" + std::to_string(engine::Random::instance().range(1, 11));
    m_socket = std::make_unique<engine::WebSocket>();
    // A socket that fails to start is dropped, so getState() gives 0 and send() does nothing.
    if (!m_socket->init(weak_from_this(), address, g_strCookie)) m_socket.reset();
}

void CWebSocketConnection::send(const std::string& text) {
    // Text is dropped, not queued, unless the socket is open, so callers wait for the opened
    // message first.
    if (m_socket && m_socket->getReadyState() == engine::WebSocket::State::Open) m_socket->send(text);
}

int CWebSocketConnection::getState() const {
    return m_socket ? static_cast<int>(m_socket->getReadyState()) : 0;
}

void CWebSocketConnection::close() {
    if (m_socket) m_socket->close();
}

void CWebSocketConnection::onOpen(engine::WebSocket&) {
    dispatch(stateMessage(hub::kOpened, "websocket opened"));
}

void CWebSocketConnection::onMessage(engine::WebSocket&, const engine::WebSocket::Message& message) {
    if (message.isBinary) return;
    // A frame may complete a text, make the framer give up, or just leave the text unfinished, in
    // which case nothing is dispatched or logged.
    if (std::optional<std::string_view> complete = m_framer.push(message.bytes)) {
        dispatch(*complete);
    } else if (m_framer.gaveUp() == JsonFramer::GaveUp::Invalid) {
        engine::log("CWebSocketConnection: dropped %zu bytes that cannot become a JSON text",
                    m_framer.gaveUpBytes());
    } else if (m_framer.gaveUp() == JsonFramer::GaveUp::TooLong) {
        engine::log("CWebSocketConnection: dropped %zu bytes of a message longer than %zu bytes",
                    m_framer.gaveUpBytes(), JsonFramer::kDefaultLimit);
    }
}

void CWebSocketConnection::onClose(engine::WebSocket&, int) {
    // Listeners are told while the socket still exists; only afterwards is it released, and
    // getState() then gives 0.
    dispatch(stateMessage(hub::kClosed, "websocket instance closed"));
    m_socket.reset();
}

void CWebSocketConnection::onError(engine::WebSocket&, engine::WebSocket::ErrorCode error) {
    dispatch(stateMessage(
        hub::kError, "websocket Error was fired, error code:: " + std::to_string(static_cast<int>(error))));
}

void CWebSocketConnection::dispatch(std::string_view text) const {
    // The parsed message lives only for this call and the event carries its address, so listeners
    // must not keep the pointer.
    const HubMessage message(text);
    engine::EventDispatcher::instance().dispatchCustomEvent(m_eventName, text, &message);
}

std::string CWebSocketConnection::stateMessage(const char* method, const std::string& argument) const {
    // The argument is inserted without escaping, so it must hold no quotes or backslashes.
    return std::string("{\"C\":\"") + kStateCursor + "\",\"M\":[{\"H\":\"" + m_hubName + "\",\"M\":\"" +
           method + "\",\"A\":[\"" + argument + "\"]}]}";
}
