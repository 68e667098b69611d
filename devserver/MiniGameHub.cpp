/*
 * Routes a client's invocation to the shared list calls, the hide notice or the game's own
 * methods. invoke wraps call to turn store failures into an error number, and call tries the
 * shared methods before asking invokeGame. List rows travel as a separate invocation pushed to the
 * client, apart from the call's own result. The argument readers at the end return none for a
 * missing or mistyped argument, which lets callers check everything in one condition.
 */
#include "devserver/MiniGameHub.h"

#include <cstdio>

namespace devserver {

MiniGameHub::MiniGameHub(Store& store, HubServer& server, const minigame::Game& game)
    : m_store(store), m_server(server), m_game(game), m_name(game.hub) {}

Hub::Result MiniGameHub::invoke(HubConnection& connection, const std::string& method,
                                const rapidjson::Value& arguments) {
    // A store that fails mid-call has rolled its transaction back: nothing moved, and the player
    // hears that the server could not do it.
    try {
        // Catches DatabaseError alone; other exceptions pass through to the caller.
        return call(connection, method, arguments);
    } catch (const DatabaseError& failure) {
        std::fprintf(stderr, "vantor-devserver: %s.%s failed: %s\n", m_name.c_str(), method.c_str(),
                     failure.what());
        return Result::ok(std::to_string(kInternal));
    }
}

Hub::Result MiniGameHub::call(HubConnection& connection, const std::string& method,
                              const rapidjson::Value& arguments) {
    // Shared names are compared first, so a game's invokeGame is not reached for them.
    if (method == minigame::kGetTopAccounts) return list(connection, true, arguments);
    if (method == minigame::kGetAccountHistory) return list(connection, false, arguments);
    if (method == m_game.hideMethod) {
        hidden(connection);
        return Result::ok("null");
    }
    if (auto result = invokeGame(connection, method, arguments)) return *result;
    return Result::failed("Không có phương thức này.");
}

Hub::Result MiniGameHub::list(HubConnection& connection, bool top, const rapidjson::Value& arguments) {
    const auto currency = currencyArgument(arguments, 0);
    const auto gameId = intArgument(arguments, 1);
    const auto count = intArgument(arguments, 2);
    // An empty gameId compares unequal to the game's id, so a missing or mistyped one is refused
    // here without a test of its own.
    if (arguments.Size() != 3 || !currency || gameId != m_game.id || !count || *count < 1)
        return Result::ok(std::to_string(kBadData));
    // Capped while still 64 bits wide, so a huge count cannot wrap in the cast: 500 gives 50 rows,
    // 7 gives 7.
    const int rows = static_cast<int>(std::min<int64_t>(*count, kMaxListRows));
    const std::string text =
        top ? topWinnerRows(*currency, rows) : accountHistoryRows(connection.accountId(), *currency, rows);
    invokeClient(connection, top ? topWinnerMethod() : accountHistoryMethod(), text);
    return Result::ok("null");
}

// Default for a game without development actions: none, whatever the action.
std::optional<HttpReply> MiniGameHub::development(const std::string&, const HttpRequest&) {
    return std::nullopt;
}

std::string MiniGameHub::displayName(int64_t accountId) {
    const auto account = m_store.accountById(accountId);
    if (!account) return "";
    // The account may have no full name; the user name then stands in.
    return account->fullName.empty() ? account->userName : account->fullName;
}

void MiniGameHub::invokeClient(HubConnection& connection, const std::string& method,
                               const std::string& arguments) {
    connection.invokeClient(m_name, method, arguments);
}

void MiniGameHub::invokeEveryone(const std::string& method, const std::string& arguments) {
    // Goes through the one-connection overload, so both send under the same hub name.
    m_server.forEach(m_name, [&](HubConnection& connection) { invokeClient(connection, method, arguments); });
}

std::optional<int64_t> intArgument(const rapidjson::Value& arguments, size_t index) {
    // The array test must come first, since Size() is valid on arrays only.
    if (!arguments.IsArray() || index >= arguments.Size()) return std::nullopt;
    const rapidjson::Value& value = arguments[static_cast<rapidjson::SizeType>(index)];
    if (value.IsInt64()) return value.GetInt64();
    return std::nullopt;
}

std::optional<double> numberArgument(const rapidjson::Value& arguments, size_t index) {
    if (!arguments.IsArray() || index >= arguments.Size()) return std::nullopt;
    const rapidjson::Value& value = arguments[static_cast<rapidjson::SizeType>(index)];
    // Integers are accepted and converted, so 5 and 5.0 both give 5.0. Integers beyond 2^53 may
    // lose their last digits.
    if (value.IsNumber()) return value.GetDouble();
    return std::nullopt;
}

std::optional<int> currencyArgument(const rapidjson::Value& arguments, size_t index) {
    const auto value = intArgument(arguments, index);
    // An empty optional equals neither constant, so a missing argument falls through to none.
    if (value == kBit || value == kBac) return static_cast<int>(*value);
    return std::nullopt;
}

}  // namespace devserver
