/*
 * Serves chat over hub connections, with each connection carrying its own current group and
 * sending allowance, so the hub keeps no member list. Registering replaces the connection's group
 * and pushes stored messages to it. Sending requires that group, spends allowance, stores the
 * message and then pushes it to connections whose group matches. History and live messages share
 * one JSON shape.
 */
#include "devserver/ChatHub.h"

#include <algorithm>
#include <chrono>

#include "devserver/Json.h"
#include "engine/base/Diagnostics.h"
#include "net/ProtocolNames.h"

namespace devserver {

namespace {

int64_t nowMs() {
    // A steady clock, because only differences matter and a wall-clock change must not alter the
    // refill.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool validGroup(const std::string& group) {
    return !group.empty() && group.size() <= 64;
}

}  // namespace

ChatHub::ChatHub(Store& store, HubServer& server, std::string name)
    : m_store(store), m_server(server), m_name(std::move(name)) {}

std::string ChatHub::messageJson(const ChatRecord& record) const {
    return "{\"n\":" + jsonString(record.name) + ",\"c\":" + jsonString(record.content) +
           ",\"a\":" + std::to_string(record.accountId) + "}";
}

Hub::Result ChatHub::invoke(HubConnection& connection, const std::string& method,
                            const rapidjson::Value& arguments) {
    auto text = [&](rapidjson::SizeType index) -> std::string {
        // A missing or non-string argument reads as empty text, which the group and content checks
        // then refuse.
        return index < arguments.Size() && arguments[index].IsString()
                   ? std::string(arguments[index].GetString(), arguments[index].GetStringLength())
                   : std::string();
    };
    if (method == hub::kPingPong) return Result::ok("1");
    if (method == hub::kRegisterChat) {
        const std::string group = text(0);
        if (!validGroup(group)) return Result::failed("Nhóm chat không hợp lệ.");
        connection.chatGroup = group;
        connection.chatTokens = kBurst;
        connection.chatRefilledAtMs = nowMs();
        std::string list;
        VANTOR_NO_BOGUS_RESTRICT_BEGIN
        for (const auto& record : m_store.lastChat(group, kHistory))
            list += (list.empty() ? "" : ",") + messageJson(record);
        VANTOR_NO_BOGUS_RESTRICT_END
        connection.invokeClient(hub::kListLastMessages, "[" + list + "]");
        return Result::ok("1");
    }
    if (method == hub::kUnregisterChat) {
        // Leaving a group other than the current one changes nothing, so a late call for an old
        // group cannot undo a newer registration.
        if (text(0) == connection.chatGroup) connection.chatGroup.clear();
        return Result::ok("1");
    }
    if (method == hub::kSendMessage) {
        const std::string content = text(0);
        const std::string group = text(1);
        // The empty test matters: an unregistered connection has an empty group, which would
        // otherwise match.
        if (group.empty() || group != connection.chatGroup) return Result::failed("Bạn chưa vào nhóm chat.");
        // The limit counts bytes, so accented letters use up more than one each.
        if (content.empty() || content.size() > kMaxTextBytes)
            return Result::failed("Nội dung chat không hợp lệ.");
        const int64_t now = nowMs();
        // Fractions are kept: from 0 tokens, 2500 ms gives 2.5, enough for two messages with 0.5
        // left over.
        connection.chatTokens =
            std::min(kBurst, connection.chatTokens + double(now - connection.chatRefilledAtMs) / kRefillMs);
        // Moved on even when the message is refused, since the elapsed time has already been
        // credited.
        connection.chatRefilledAtMs = now;
        if (connection.chatTokens < 1) return Result::failed("Bạn chat quá nhanh, vui lòng chờ.");
        connection.chatTokens -= 1;
        const auto account = m_store.accountById(connection.accountId());
        if (!account) return Result::failed("Bạn chưa đăng nhập.");
        ChatRecord record{account->fullName.empty() ? account->userName : account->fullName, content,
                          account->id};
        m_store.addChat(group, record);
        const std::string message = messageJson(record);
        m_server.forEach(m_name, [&](HubConnection& other) {
            if (other.chatGroup == group) other.invokeClient(hub::kReceiveMessage, message);
        });
        return Result::ok("1");
    }
    return Result::failed("Không có phương thức này.");
}

}  // namespace devserver
