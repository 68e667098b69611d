// What the three mini games' hubs have in common: their identity (hub name, game id, configuration
// key), the calls each answers alike (the top winners and the player's history in either currency,
// pushed back as the game's list method; the hide notice when the player closes the game), the
// reading of invocation arguments, and the development endpoints under /dev/<configuration key>/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devserver/HttpMessage.h"
#include "devserver/Hub.h"
#include "devserver/HubServer.h"
#include "devserver/Store.h"
#include "net/ProtocolNames.h"

namespace devserver {

class MiniGameHub : public Hub {
public:
    // The shared calls answer null ("R"), like a method without a result, so that a game waiting for
    // the number of its bet or spin never takes their answer for it; bad arguments answer kBadData.
    static constexpr int kBadData = -102;
    static constexpr int kInternal = -99;  // the store failed; nothing moved
    static constexpr int kMaxListRows = 50;

    MiniGameHub(Store& store, HubServer& server, const minigame::Game& game);

    const std::string& name() const override { return m_name; }
    const minigame::Game& game() const { return m_game; }

    Result invoke(HubConnection& connection, const std::string& method,
                  const rapidjson::Value& arguments) final;

    // A development request to /dev/<configuration key>/<action> (loopback only, checked by the
    // caller); none when the game has no such action.
    virtual std::optional<HttpReply> development(const std::string& action, const HttpRequest& request);

protected:
    // The game's own methods; none when `method` is not one of them ("E" to the client).
    virtual std::optional<Result> invokeGame(HubConnection& connection, const std::string& method,
                                             const rapidjson::Value& arguments) = 0;
    // The rows of a list, as a JSON array text, newest or biggest first.
    virtual std::string topWinnerRows(int currency, int count) = 0;
    virtual std::string accountHistoryRows(int64_t accountId, int currency, int count) = 0;
    // The server invocations that carry the lists: ("taiXiuTopWinner", "taiXiuAccountHistory", ...).
    virtual const char* topWinnerMethod() const = 0;
    virtual const char* accountHistoryMethod() const = 0;
    // The player closed the game's panel.
    virtual void hidden(HubConnection&) {}

    // The name the lists show for an account: its display name, else its user name; empty when the
    // account is gone.
    std::string displayName(int64_t accountId);

    // This hub's invocation on one connection, or on every connection of the server.
    void invokeClient(HubConnection& connection, const std::string& method, const std::string& arguments);
    void invokeEveryone(const std::string& method, const std::string& arguments);

    Store& m_store;
    HubServer& m_server;

private:
    Result call(HubConnection& connection, const std::string& method, const rapidjson::Value& arguments);
    Result list(HubConnection& connection, bool top, const rapidjson::Value& arguments);

    minigame::Game m_game;
    std::string m_name;
};

// Argument `index` of an invocation's "A" when it is an integer (a JSON number without fraction
// that fits 64 bits); none otherwise. `number` also takes a floating-point one.
std::optional<int64_t> intArgument(const rapidjson::Value& arguments, size_t index);
std::optional<double> numberArgument(const rapidjson::Value& arguments, size_t index);
// 1 (Bit) or 2 (Bac) at `index`; none for anything else.
std::optional<int> currencyArgument(const rapidjson::Value& arguments, size_t index);

}  // namespace devserver
