// The mini-game hub of Hi-Lo ("CardSlot"): the jackpot of a room, the player's turn in progress, the
// bets of a turn (Play, a guess higher or lower, taking the prize), the server's own move when a
// step's time has run out, the lists. The rules are CardSlotRules; turns and moves are kept in the
// store's tables cardslot_turns and cardslot_moves, so a turn outlives its connection.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devserver/CardSlotRules.h"
#include "devserver/DevOptions.h"
#include "devserver/EventLoop.h"
#include "devserver/MiniGameHub.h"

namespace devserver {

class CardSlotHub : public MiniGameHub {
public:
    // "responseStatus" of a bet; the client shows each refusal's own message.
    static constexpr int kOk = 1;
    static constexpr int kTimeUp = -207;          // the step's time ran out: the server made the move
    static constexpr int kBadSide = -212;         // no such direction, or a side not offered
    static constexpr int kBadRoom = -214;         // no such room, or not the turn's room
    static constexpr int kTurnInProgress = -215;  // a Play while a turn is open
    static constexpr int kInvalid = -216;         // bad arguments, or a move the turn does not allow
    static constexpr int kSystemError = -99;
    static constexpr int kNotEnoughMoney = -51;

    CardSlotHub(EventLoop& loop, Store& store, HubServer& server, const DevOptions& options, uint64_t seed);

    // /dev/cardslot/cards?cards=ID,ID,...[&account=NAME]: the next turn's deck (that account's, or
    // anyone's) starts with these cards. /dev/cardslot/expire?account=NAME: the account's step runs
    // out now.
    std::optional<HttpReply> development(const std::string& action, const HttpRequest& request) override;
    void disconnected(HubConnection& connection) override;

protected:
    std::optional<Result> invokeGame(HubConnection& connection, const std::string& method,
                                     const rapidjson::Value& arguments) override;
    std::string topWinnerRows(int currency, int count) override;
    std::string accountHistoryRows(int64_t accountId, int currency, int count) override;
    const char* topWinnerMethod() const override { return minigame::kCardSlotTopWinner; }
    const char* accountHistoryMethod() const override { return minigame::kCardSlotAccountHistory; }
    void hidden(HubConnection& connection) override;

private:
    struct StoredTurn {
        int64_t id = 0;
        int64_t accountId = 0;
        cardslot::Turn turn;
        int64_t deadline = 0;  // the client's limit of the step, on the store's clock
    };
    // The bet's "responseStatus" and, when it was played, the whole result object; the pool
    // (currency, room) the move changed, told to its watchers after the result.
    struct BetReply {
        int status = kOk;
        std::string result;
        std::optional<std::pair<int, int>> pool;
    };
    static BetReply refused(int status) { return {status, {}, std::nullopt}; }

    Result jackpot(HubConnection& connection, const rapidjson::Value& arguments);
    Result setBet(HubConnection& connection, const rapidjson::Value& arguments);
    BetReply bet(int64_t accountId, const rapidjson::Value& arguments);
    BetReply play(int64_t accountId, int currency, int room);
    BetReply guessMove(StoredTurn& stored, int direction, bool automatic);
    BetReply take(StoredTurn& stored, bool automatic);

    std::string accountInfo(int64_t accountId);
    std::optional<StoredTurn> openTurnOf(int64_t accountId);
    void saveTurn(const StoredTurn& stored, const char* ended, bool automatic, int64_t paid, int64_t jackpot);
    void recordMove(const StoredTurn& stored, int64_t riding, int card, int64_t prize, int location,
                    bool automatic);

    // The move the server makes for a player whose step ran out; with `tell`, the player's
    // connection hears of it (else the call that found the turn late answers for it).
    void expire(StoredTurn& stored, bool tell);
    // Expires the account's turn when its time (and the grace after it) has passed; true if it did.
    bool expireIfLate(int64_t accountId, bool tell);
    void sweep();

    void pushToAccount(int64_t accountId, const char* method, const std::string& arguments);
    std::string jackpotJson(int currency, int room);
    void poolChanged(const BetReply& reply);
    // The lists' rows (a database failure gives none).
    std::string topWinners(int currency, int count);
    std::string moves(int64_t accountId, int currency, int count);

    cardslot::Random m_random;
    std::map<int64_t, std::vector<int>> m_forced;           // by account; 0: the next turn of anyone
    std::map<std::string, std::pair<int, int>> m_watching;  // connection id -> (currency, room) shown
};

}  // namespace devserver
