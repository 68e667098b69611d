/*
 * Takes a client from a negotiated token to hub calls over one WebSocket. handleHttp issues the
 * token, upgrade exchanges it for a Listener, and the Listener registers a HubConnection once the
 * socket opens. Text from the socket is parsed, checked against the server's scope and the
 * connection's live flag, and passed to the hub, whose result returns under the caller's
 * invocation id. The token and connection maps meet in the connection id, which is how start and
 * abort find the socket that a token belongs to.
 */
#include "devserver/HubServer.h"

#include <algorithm>

#include "devserver/Json.h"
#include "devserver/Store.h"
#include "net/ProtocolNames.h"

namespace devserver {

namespace {

const char* kSecondDevice = "Tài khoản của bạn đã đăng nhập trên thiết bị khác.";

// The cast to unsigned char matters because tolower is undefined for negative values, which bytes
// of UTF-8 text can be where char is signed.
std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The hub names of a connectionData text: [{"name":"gameHub"}].
std::vector<std::string> hubNamesOf(const std::string& connectionData) {
    // Text that is no JSON array gives an empty list, and entries without a readable name are
    // skipped, so callers must decide what an empty list means.
    std::vector<std::string> names;
    auto document = parseJson(connectionData);
    if (!document || !document->IsArray()) return names;
    for (const auto& entry : document->GetArray())
        if (auto name = textMember(entry, "name")) names.push_back(*name);
    return names;
}

}  // namespace

// Ties one socket to the server. It shares the alive flag because a socket event may arrive after
// the server is destroyed; each callback tests the flag before touching m_server.
class HubServer::Listener : public WebSocketListener {
public:
    Listener(HubServer& server, std::string connectionId, int64_t accountId, std::string hubName, bool live)
        : m_server(server),
          m_alive(server.m_alive),
          m_id(std::move(connectionId)),
          m_accountId(accountId),
          m_hubName(std::move(hubName)),
          m_live(live) {}

    void onOpen(std::shared_ptr<WebSocketPeer> peer) override {
        if (!*m_alive) return peer->close();
        m_connection = std::make_shared<HubConnection>(m_id, m_accountId, m_hubName, std::move(peer));
        m_connection->live = m_live;
        // One connection per account and server: the older one is closed, and a game hub's player
        // is told why (the mini games show their own reconnect message on the close).
        for (auto& [id, other] : m_server.m_connections)
            if (other->accountId() == m_accountId && !other->closed()) {
                // The message has to go out before close(), since sendRaw discards whatever
                // follows it.
                if (m_server.m_scope == Scope::OneHub)
                    other->invokeClient(hub::kMessage, jsonString(kSecondDevice));
                other->close();
            }
        // Registered only after the loop above, which would otherwise find this connection under
        // its own account and close it.
        m_server.m_connections[m_id] = m_connection;
        // Sent raw, so the cursor stays at 0 and the first invocation frame is numbered d-1.
        m_connection->sendRaw("{\"C\":\"s-0,1\",\"S\":1,\"M\":[]}");
    }

    void onText(const std::string& text) override {
        if (*m_alive && m_connection) m_server.onText(*m_connection, text);
    }

    void onClosed() override {
        if (*m_alive && m_connection) m_server.onClosed(m_connection);
    }

private:
    HubServer& m_server;
    std::shared_ptr<bool> m_alive;
    std::string m_id;
    int64_t m_accountId;
    std::string m_hubName;
    bool m_live;
    // Empty until onOpen has run. The map holds a second reference, so the object outlives its
    // removal from there while onClosed still works with it.
    std::shared_ptr<HubConnection> m_connection;
};

HubServer::HubServer(EventLoop& loop, std::string basePath,
                     std::function<int64_t(const HttpRequest&)> accountOf, Scope scope)
    : m_basePath(std::move(basePath)), m_scope(scope), m_accountOf(std::move(accountOf)) {
    loop.every(kKeepAlive, [this, alive = std::weak_ptr(m_alive)] {
        if (alive.expired()) return;
        // Connections that have not started yet get the empty frame too; closed ones are filtered
        // out in sendRaw.
        for (auto& [id, connection] : m_connections)
            connection->sendRaw("{}");
    });
}

HubServer::~HubServer() {
    *m_alive = false;
}

// The hub is borrowed, not owned, and must outlive its use here. Of two hubs whose names differ
// only in case, findHub returns the one added first.
void HubServer::addHub(Hub& hub) {
    m_hubs.push_back(&hub);
}

bool HubServer::mayCall(const HubConnection& connection, const Hub& hub) const {
    return m_scope == Scope::EveryHub || lowered(hub.name()) == lowered(connection.hubName());
}

Hub* HubServer::findHub(const std::string& name) const {
    for (Hub* hub : m_hubs)
        if (lowered(hub->name()) == lowered(name)) return hub;
    return nullptr;
}

// The slash after the base path is required: with base "/hub", "/hub/ping" matches, while "/hub"
// and "/hubs/ping" do not.
bool HubServer::handles(const std::string& path) const {
    return path.size() > m_basePath.size() && path.compare(0, m_basePath.size(), m_basePath) == 0 &&
           path[m_basePath.size()] == '/';
}

// Expects a path that handles() accepted; substr throws when the path is shorter than the base
// path.
HttpReply HubServer::handleHttp(const HttpRequest& request) {
    const std::string action = request.path.substr(m_basePath.size());
    if (action == "/negotiate") {
        const int64_t account = m_accountOf(request);
        if (account == 0) return HttpReply::text(401, "Bạn chưa đăng nhập.");
        if (request.hasParam("connectionData")) {
            // Only names that could be read are checked. Unreadable connection data passes here
            // and is refused in upgrade, which needs at least one name.
            for (const auto& name : hubNamesOf(request.param("connectionData")))
                if (!findHub(name)) return HttpReply::text(400, "Không có hub này.");
        }
        // Random bytes in base64 hold "+", "/" and "=", so the client's percent-encoding is exercised.
        std::string raw = randomHex(24);
        std::string token;
        // Turns each pair of hex digits into one byte, so "ff" becomes 255.
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            token.push_back(static_cast<char>(std::stoi(raw.substr(i, 2), nullptr, 16)));
        static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string encoded;
        // Splits three bytes into four 6-bit indexes: 0x00 0x10 0x83 gives 0, 1, 2, 3 and thus
        // "ABCD". Each pass reads three bytes unchecked, so the byte count must be a multiple of
        // three.
        for (size_t i = 0; i < token.size(); i += 3) {
            const uint32_t group = (static_cast<uint8_t>(token[i]) << 16) |
                                   (static_cast<uint8_t>(token[i + 1]) << 8) |
                                   static_cast<uint8_t>(token[i + 2]);
            for (int shift = 18; shift >= 0; shift -= 6)
                encoded += kAlphabet[(group >> shift) & 63];
        }
        encoded += "==";  // not base64 padding, but a token a client must encode
        const std::string connectionId = randomHex(16);
        const auto now = std::chrono::steady_clock::now();
        // Tokens that were never used are dropped here, on the next negotiation, so no timer is
        // needed for them.
        std::erase_if(m_tokens, [now](const auto& entry) { return entry.second.expires < now; });
        m_tokens[encoded] = {connectionId, account, now + std::chrono::seconds(kTokenSeconds)};
        return HttpReply::json(
            "{\"Url\":" + jsonString(m_basePath) + ",\"ConnectionToken\":" + jsonString(encoded) +
            ",\"ConnectionId\":" + jsonString(connectionId) +
            ",\"KeepAliveTimeout\":20.0,\"DisconnectTimeout\":30.0,\"ConnectionTimeout\":110.0,"
            "\"TryWebSockets\":true,\"ProtocolVersion\":\"1.5\",\"TransportConnectTimeout\":5.0,"
            "\"LongPollDelay\":0.0}");
    }
    if (action == "/ping") return HttpReply::json("{\"Response\":\"pong\"}");
    const std::string token = request.param("connectionToken");
    auto pending = m_tokens.find(token);
    if (action == "/start") {
        if (pending == m_tokens.end()) return HttpReply::text(401, "Phiên kết nối không hợp lệ.");
        auto connection = m_connections.find(pending->second.connectionId);
        if (connection == m_connections.end()) return HttpReply::text(400, "Chưa kết nối.");
        // From here on the connection's invocations are accepted and forEach visits it.
        connection->second->live = true;
        return HttpReply::json("{\"Response\":\"started\"}");
    }
    if (action == "/abort") {
        // An unknown token is no error: the reply is 200 either way, so a repeated abort does no
        // harm.
        if (pending != m_tokens.end()) {
            auto connection = m_connections.find(pending->second.connectionId);
            if (connection != m_connections.end()) connection->second->close();
            m_tokens.erase(pending);
        }
        return HttpReply::text(200, "");
    }
    if (action == "/connect") return HttpReply::text(400, "Chỉ hỗ trợ WebSocket.");
    return HttpReply::text(404, "Không tìm thấy.");
}

// Each refusal fills in the reply and returns null. Nothing is registered yet on success; that
// waits for the Listener's onOpen.
std::shared_ptr<WebSocketListener> HubServer::upgrade(const HttpRequest& request, HttpReply& refusal) {
    if (request.path != m_basePath + "/connect") {
        refusal = HttpReply::text(404, "Không tìm thấy.");
        return nullptr;
    }
    if (request.param("transport") != "webSockets") {
        refusal = HttpReply::text(400, "Chỉ hỗ trợ WebSocket.");
        return nullptr;
    }
    auto pending = m_tokens.find(request.param("connectionToken"));
    if (pending == m_tokens.end() || pending->second.expires < std::chrono::steady_clock::now()) {
        refusal = HttpReply::text(401, "Phiên kết nối không hợp lệ.");
        return nullptr;
    }
    // The handshake's own cookie must name the account that negotiated the token.
    if (m_accountOf(request) != pending->second.accountId) {
        refusal = HttpReply::text(401, "Bạn chưa đăng nhập.");
        return nullptr;
    }
    // A connection of the game hub or the chat names its one hub; a mini-game client names one hub
    // or, as a general client of the protocol does, every hub it will call.
    const auto names = hubNamesOf(request.param("connectionData"));
    const bool named = names.size() == 1 || (m_scope == Scope::EveryHub && !names.empty());
    // The first name becomes the connection's own hub, the default sender of its invocations. The
    // others only have to exist: one unknown name among three refuses the whole upgrade.
    Hub* hub = named ? findHub(names.front()) : nullptr;
    if (hub &&
        !std::all_of(names.begin(), names.end(), [&](const std::string& name) { return findHub(name); }))
        hub = nullptr;
    if (!hub) {
        refusal = HttpReply::text(400, "Không có hub này.");
        return nullptr;
    }
    // A client that sends clientProtocol must call /start before it may invoke anything; one that
    // does not is live from the moment the socket opens.
    const bool live = !request.hasParam("clientProtocol");
    // The token stays in the map because start and abort look the connection up through it, and a
    // further connect may present it again. Its time limit starts anew with each accepted upgrade.
    pending->second.expires = std::chrono::steady_clock::now() + std::chrono::seconds(kTokenSeconds);
    return std::make_shared<Listener>(*this, pending->second.connectionId, pending->second.accountId,
                                      hub->name(), live);
}

// Needs an object as the document, which parseHubInvocation ensures. The pointer refers into that
// document and is valid only as long as the invocation is.
const rapidjson::Value* HubInvocation::arguments() const {
    const auto found = document.FindMember("A");
    return found != document.MemberEnd() && found->value.IsArray() ? &found->value : nullptr;
}

std::optional<HubInvocation> parseHubInvocation(std::string_view text) {
    auto document = parseJson(text);
    if (!document || !document->IsObject()) return std::nullopt;
    HubInvocation invocation;
    invocation.hub = textMember(*document, "H");
    invocation.method = textMember(*document, "M");
    if (const auto found = document->FindMember("I"); found != document->MemberEnd()) {
        // An integer id is kept as text, so 7 becomes "7". Any other type, such as 1.5, leaves the
        // id empty and the call goes unanswered.
        if (found->value.IsString())
            invocation.id = found->value.GetString();
        else if (found->value.IsInt64())
            invocation.id = std::to_string(found->value.GetInt64());
    }
    // Moved last, because the reads above still need the parsed document.
    invocation.document = std::move(*document);
    return invocation;
}

// A non-empty error wins over the value. The value is inserted unescaped and must already be valid
// JSON, whereas the error is plain text and gets quoted.
std::string HubServer::answerText(const std::string& invocation, const Hub::Result& result) {
    if (!result.error.empty())
        return "{\"I\":" + jsonString(invocation) + ",\"E\":" + jsonString(result.error) + "}";
    return "{\"I\":" + jsonString(invocation) + ",\"R\":" + result.value + "}";
}

void HubServer::onText(HubConnection& connection, const std::string& text) {
    const auto invocation = parseHubInvocation(text);
    if (!invocation) return;
    auto answer = [&](const Hub::Result& result) {
        if (!invocation->id.empty()) connection.sendRaw(answerText(invocation->id, result));
    };
    Hub* hub = invocation->hub ? findHub(*invocation->hub) : nullptr;
    // A missing, unknown or out-of-scope hub gets the same answer, so the client cannot tell these
    // cases apart.
    if (!hub || !mayCall(connection, *hub)) return answer(Hub::Result::failed("Không có hub này."));
    const rapidjson::Value* arguments = invocation->arguments();
    if (!invocation->method || !arguments) return answer(Hub::Result::failed("Lời gọi không hợp lệ."));
    if (!connection.live) return answer(Hub::Result::failed("Kết nối chưa bắt đầu."));
    // Without a Batch, each hub message leaves as soon as it is said and the answer follows;
    // answerFirst is not consulted.
    if (m_scope == Scope::OneHub) return answer(hub->invoke(connection, *invocation->method, *arguments));
    // What the hub says to the client while it handles the call goes out as one frame, before the
    // answer unless the hub asks for the answer first.
    Hub::Result result;
    {
        // The inner scope sets the order. An answer sent inside it bypasses the buffer and
        // precedes the batched frame, which leaves when the Batch is destroyed at the brace; an
        // answer sent after it follows that frame.
        HubConnection::Batch batch(connection);
        result = hub->invoke(connection, *invocation->method, *arguments);
        if (result.answerFirst) answer(result);
    }
    if (!result.answerFirst) answer(result);
}

// Marking the connection closed first means nothing a hub sends from disconnected() reaches the
// dead socket.
void HubServer::onClosed(const std::shared_ptr<HubConnection>& connection) {
    connection->markClosed();
    auto found = m_connections.find(connection->id());
    // A reconnect with the same token reuses the connection id, so the entry may already hold a
    // newer connection; comparing pointers keeps a late close of the old one from removing it.
    if (found != m_connections.end() && found->second == connection) m_connections.erase(found);
    // Under EveryHub all hubs are told, even those this connection never called.
    for (Hub* hub : m_hubs)
        if (mayCall(*connection, *hub)) hub->disconnected(*connection);
}

// An unknown hub name visits nobody. The visitor must not cause the visited entry to be erased,
// because the loop still needs it to move on.
void HubServer::forEach(const std::string& hubName, const std::function<void(HubConnection&)>& visit) {
    Hub* hub = findHub(hubName);
    if (!hub) return;
    for (auto& [id, connection] : m_connections)
        if (!connection->closed() && connection->live && mayCall(*connection, *hub)) visit(*connection);
}

// Entries are not removed here; that is left to onClosed.
void HubServer::closeAll() {
    for (auto& [id, connection] : m_connections)
        connection->close();
}

}  // namespace devserver
