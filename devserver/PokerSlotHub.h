// The mini poker slot's hub: the jackpot of a room, the spin (stake, five cards, prize, the room's
// pool) in one transaction of the store, the player's spins and the biggest prizes as the lists,
// and the next hand forced by a development request. Rules and numbers: PokerSlotRules.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "devserver/DevOptions.h"
#include "devserver/EventLoop.h"
#include "devserver/MiniGameHub.h"
#include "devserver/PokerSlotRules.h"

namespace devserver {

class PokerSlotHub : public MiniGameHub {
public:
    // Answers of "SpinPokerSlot" other than the spin's number (kBadData for bad arguments).
    static constexpr int kAccountMissing = -50;
    static constexpr int kShortBalance = -51;
    static constexpr int kSystemError = -99;

    // Those who watch a room hear its pool at most this often (the player who spun, with the hand).
    static constexpr std::chrono::seconds kPoolPushPeriod{1};

    PokerSlotHub(EventLoop& loop, Store& store, HubServer& server, const DevOptions& options, uint64_t seed);
    ~PokerSlotHub() override;

    std::optional<HttpReply> development(const std::string& action, const HttpRequest& request) override;
    void disconnected(HubConnection& connection) override;

protected:
    std::optional<Result> invokeGame(HubConnection& connection, const std::string& method,
                                     const rapidjson::Value& arguments) override;
    std::string topWinnerRows(int currency, int count) override;
    std::string accountHistoryRows(int64_t accountId, int currency, int count) override;
    const char* topWinnerMethod() const override { return minigame::kPokerSlotTopWinner; }
    const char* accountHistoryMethod() const override { return minigame::kPokerSlotAccountHistory; }
    void hidden(HubConnection& connection) override;

private:
    // The room whose jackpot a connection is shown: it hears the pool after every spin there.
    struct Watch {
        int currency = 0;
        int room = 0;
        int64_t heard = -1;  // the pool it was last told
    };

    Result jackpot(HubConnection& connection, const rapidjson::Value& arguments);
    Result spin(HubConnection& connection, const rapidjson::Value& arguments);
    std::string jackpotArguments(int currency, int room, int64_t pool);
    // The room's pool to the connection, which from now on watches that room.
    void tellPool(HubConnection& connection, int currency, int room);
    // The pool of every room that changed to those who watch it and were told another value.
    void pushPools();

    pokerslot::Dealer m_dealer;
    std::map<int64_t, Hand> m_forced;         // the next hand of an account (0: of whoever spins next)
    std::map<std::string, Watch> m_watching;  // by connection id
    std::set<std::pair<int, int>> m_changed;  // (currency, room) of the pools changed since the last push
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace devserver
