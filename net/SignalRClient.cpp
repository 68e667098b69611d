#include "net/SignalRClient.h"

#include <rapidjson/document.h>

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/event/EventDispatcher.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "net/Encoding.h"
#include "net/Http.h"
#include "net/HubMessage.h"
#include "net/JsonReader.h"
#include "net/ProtocolNames.h"

namespace {

constexpr const char* kNegotiateTag = "negotiate";
constexpr const char* kPingTimerKey = "SignalRClient::pingPong";

// Left to right, each search continuing after the inserted text.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string connectAddressOf(const std::string& negotiateAddress) {
    return replaceAll(replaceAll(negotiateAddress, "http", "ws"), "/negotiate", "/connect");
}

// printf into a buffer that starts at twice the format's length plus 50 bytes and grows until the
// text fits.
std::string formatArguments(const char* format, va_list values) {
    std::vector<char> buffer(std::char_traits<char>::length(format) * 2 + 50);
    for (;;) {
        va_list attempt;
        va_copy(attempt, values);
        const int written = std::vsnprintf(buffer.data(), buffer.size(), format, attempt);
        va_end(attempt);
        if (written < 0) return {};
        if (static_cast<size_t>(written) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(written));
        buffer.resize(static_cast<size_t>(written) + 1);
    }
}

}  // namespace

SignalRClient::SignalRClient(std::string negotiateAddress, std::string hubName, std::string eventName)
    : m_negotiateAddress(std::move(negotiateAddress)),
      m_connectAddress(connectAddressOf(m_negotiateAddress)),
      m_hubName(std::move(hubName)),
      m_eventName(std::move(eventName)),
      m_activity(engine::NetworkActivity::track([this] { return m_awaitingReply.size(); })) {}

// The ping timer ends by itself with this client: it holds the client weakly.
SignalRClient::~SignalRClient() {
    if (m_socket) m_socket->close();
}

void SignalRClient::connect(const std::string& cookie) {
    m_cookie = cookie;
    if (weak_from_this().expired()) {
        engine::log(
            "SignalRClient::connect: the client is not owned by a std::shared_ptr; make it with "
            "std::make_shared, or the negotiation's reply has nobody to reach");
    }
    Http::httpGetWithoutApiKey(
        [weak = weak_from_this()](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
            if (auto self = weak.lock()) self->onNegotiated(response);
        },
        m_negotiateAddress, kNegotiateTag, m_cookie);
}

void SignalRClient::onNegotiated(const std::shared_ptr<engine::HttpResponse>& response) {
    if (!response || response->body().empty() || !response->succeeded() || !response->request() ||
        response->request()->tag() != kNegotiateTag)
        return;
    const rapidjson::Document reply = JsonReader::parse(response->body());
    if (reply.HasParseError()) return;
    // A reply without a text token opens with an empty one, which the server refuses.
    m_connectionToken = percentEncode(JsonReader(reply).member("ConnectionToken").text());

    const std::string address = m_connectAddress +
                                "?transport=webSockets&connectionToken=" + m_connectionToken +
                                "&connectionData=[{\"name\":\"" + m_hubName +
                                "\"}]&tid=" + std::to_string(engine::Random::instance().range(0, 10));
    m_socket = std::make_unique<engine::WebSocket>();
    if (!m_socket->init(weak_from_this(), address, m_cookie)) m_socket.reset();
}

int SignalRClient::send(const std::string& method, const char* format, ...) {
    va_list values;
    va_start(values, format);
    const std::string arguments = formatArguments(format ? format : "", values);
    va_end(values);
    std::string invocation = "{\"H\":\"" + m_hubName + "\",\"M\":\"" + method + "\",\"A\":[" + arguments +
                             "],\"I\":" + std::to_string(m_invocationCounter) + "}";
    if (m_socket) {
        m_socket->send(invocation);
        // Only an open socket brings the reply back.
        if (m_connected && method != hub::kPingPong) m_awaitingReply.insert(m_invocationCounter);
    }
    return m_invocationCounter++;
}

void SignalRClient::close() {
    if (m_socket) m_socket->close();
}

void SignalRClient::pingPong() {
    send(hub::kPingPong, "%s", "");
}

void SignalRClient::onOpen(engine::WebSocket&) {
    m_connected = true;
    m_invocationCounter = 0;
    m_framer.reset();
    m_awaitingReply.clear();
    dispatchState(hub::kOpened, "websocket opened");
    // The timer holds this client weakly and keeps it alive while it fires, so `this` is safe.
    engine::Director::instance().scheduler().schedule(
        weak_from_this(), [this](double) { pingPong(); }, kPingIntervalSeconds, kPingTimerKey, false);
}

void SignalRClient::onMessage(engine::WebSocket&, const engine::WebSocket::Message& message) {
    if (message.isBinary) return;
    std::string_view rest = message.bytes;
    // Most frames are one whole message: between messages, a frame that starts with a JSON text is
    // parsed at once, and the parse tells where the text ends, which is where the framer would end
    // it (a JSON text's brackets balance outside its strings). The framer takes the rest, and any
    // frame that does not start so.
    if (m_framer.pending().empty() && !rest.empty() && (rest.front() == '{' || rest.front() == '[')) {
        const HubMessage leading(rest, HubMessage::Extent::Leading);
        if (leading.parsed()) {
            rest.remove_prefix(leading.text().size());
            receive(leading);
        }
    }
    if (rest.empty()) return;
    const std::vector<std::string_view>* complete = &m_framer.push(rest);
    // The texts stay valid: only the next frame or an open changes the framer, and the socket keeps
    // this client alive for the whole callback even when a listener lets it go.
    for (const std::string_view text : *complete)
        receive(HubMessage(text));
}

void SignalRClient::receive(const HubMessage& message) {
    noteReply(message);
    dispatch(message);
}

void SignalRClient::noteReply(const HubMessage& message) {
    if (m_awaitingReply.empty()) return;
    const std::optional<int> number = message.root().member("I").int32OrDecimal();
    if (!number) return;
    m_awaitingReply.erase(*number);
}

void SignalRClient::onClose(engine::WebSocket&, int) {
    engine::Director::instance().scheduler().unschedule(static_cast<const void*>(this), kPingTimerKey);
    m_connected = false;
    m_awaitingReply.clear();
    dispatchState(hub::kClosed, "websocket instance closed");
    m_socket.reset();
}

void SignalRClient::onError(engine::WebSocket&, engine::WebSocket::ErrorCode error) {
    m_connected = false;
    m_awaitingReply.clear();
    const int code = static_cast<int>(error);
    engine::log("WebSocket error code: %d", code);
    dispatchState(hub::kError, "websocket Error was fired, error code:: " + std::to_string(code));
}

void SignalRClient::dispatch(const HubMessage& message) const {
    engine::EventDispatcher::instance().dispatchCustomEvent(m_eventName, message.text(), &message);
}

void SignalRClient::dispatchState(const char* method, const std::string& argument) const {
    const std::string text = "{\"C\":\"\",\"M\":[{\"H\":\"" + m_hubName + "\",\"M\":\"" + method +
                             "\",\"A\":[\"" + argument + "\"]}]}";
    dispatch(HubMessage(text));
}
