// The dice game's hub: rounds that run for ever on the server's clock, whether anyone is connected
// or not. A round opens for bets (status 1), closes (0), then rolls three dice and pays (2); every
// connection that shows the game is told at each change. Bets, rounds and results are kept in
// tables of the game's own, the money moves through the store's Play (rules: TaiXiuRules.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "devserver/DevOptions.h"
#include "devserver/EventLoop.h"
#include "devserver/MiniGameHub.h"
#include "devserver/TaiXiuRules.h"

namespace devserver {

class TaiXiuHub : public MiniGameHub {
public:
    // Answers of "SetBetTaiXiu" (bad arguments answer kBadData).
    static constexpr int kAccepted = 0;
    static constexpr int kInternalError = -99;
    static constexpr int kShortBalance = -51;
    static constexpr int kBettingOver = -207;
    static constexpr int kOtherSideTaken = -208;
    static constexpr int kBadSide = -212;
    static constexpr int kHistoryLength = 20;

    // "GameStatus"
    enum Status { kClosed = 0, kBetting = 1, kResult = 2 };

    TaiXiuHub(EventLoop& loop, Store& store, HubServer& server, const DevOptions& options, uint64_t seed);
    ~TaiXiuHub() override;

    std::optional<HttpReply> development(const std::string& action, const HttpRequest& request) override;
    void disconnected(HubConnection& connection) override;

protected:
    std::optional<Result> invokeGame(HubConnection& connection, const std::string& method,
                                     const rapidjson::Value& arguments) override;
    std::string topWinnerRows(int currency, int count) override;
    std::string accountHistoryRows(int64_t accountId, int currency, int count) override;
    const char* topWinnerMethod() const override { return minigame::kTaiXiuTopWinner; }
    const char* accountHistoryMethod() const override { return minigame::kTaiXiuAccountHistory; }
    void hidden(HubConnection& connection) override;

private:
    using Clock = std::chrono::steady_clock;

    Result rooms(HubConnection& connection, const rapidjson::Value& arguments);
    Result bet(HubConnection& connection, const rapidjson::Value& arguments);
    Result accountResult(HubConnection& connection, const rapidjson::Value& arguments);

    // The clock: each phase ends by a timer of its generation; a jump starts a new generation.
    void schedule();
    void nextPhase();
    void openRound();
    // Rolls the round's dice (unless rolled) and pays every bet not yet paid; a round cut off by a
    // stop of the server is finished so when it starts again.
    void finishRound(int64_t session);
    // The round's dice; none until rolled.
    std::optional<taixiu::Dice> diceOf(int64_t session);

    // Every connection showing the game; what a phase change says goes out as one frame each.
    void tellWatchers(const std::function<void(HubConnection&)>& say);
    void sayPhase(HubConnection& connection);
    std::string sessionText() const;
    std::string roomsText();
    std::string historyText();
    std::string betsText(int64_t accountId, int currency);
    // The player's side in this round and currency, 0 when none, and the total staked on it.
    std::pair<int, int64_t> stakeOf(int64_t accountId, int currency);

    EventLoop& m_loop;
    TaiXiuPhases m_phases;
    taixiu::DiceSource m_dice;
    std::optional<taixiu::Dice> m_forced;
    // /dev/taixiu/end-round-at: the bet that brings this side's total in this currency to `total`
    // ends the round (betting and closed phases) before it is answered.
    struct EndAt {
        int currency = 0;
        int side = 0;
        int64_t total = 0;
    };
    std::optional<EndAt> m_endAt;
    int64_t m_session = 0;
    Status m_status = kBetting;
    Clock::time_point m_phaseEnd;
    uint64_t m_generation = 0;
    std::set<std::string> m_hidden;  // connections whose player closed the game
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace devserver
