// The mini-game hub of the dice game. (Being written: the game's rules come with its own change.)
#pragma once

#include <cstdint>

#include "devserver/DevOptions.h"
#include "devserver/EventLoop.h"
#include "devserver/MiniGameHub.h"

namespace devserver {

class TaiXiuHub : public MiniGameHub {
public:
    TaiXiuHub(EventLoop& loop, Store& store, HubServer& server, const DevOptions& options, uint64_t seed);

protected:
    std::optional<Result> invokeGame(HubConnection& connection, const std::string& method,
                                     const rapidjson::Value& arguments) override;
    std::string topWinnerRows(int currency, int count) override;
    std::string accountHistoryRows(int64_t accountId, int currency, int count) override;
    const char* topWinnerMethod() const override { return "taiXiuTopWinner"; }
    const char* accountHistoryMethod() const override { return "taiXiuAccountHistory"; }
};

}  // namespace devserver
