// The game hub of the paid rooms: "PlayGame" joins a room, "Spin" plays, "FinishBonusGame" ends a
// bonus, "PingPong" answers; pool changes reach the room as "UpdateJackPot".
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "devserver/EventLoop.h"
#include "devserver/Hub.h"
#include "devserver/HubServer.h"
#include "devserver/SlotMachine.h"
#include "devserver/Store.h"

namespace devserver {

class GameHub : public Hub {
public:
    // Invocation results the client can tell apart ("R"); -10004 makes it offer to reconnect.
    static constexpr int kOk = 1;
    static constexpr int kNotJoined = -10004;
    static constexpr int kBadLines = -10002;
    static constexpr int kInsufficient = -10001;
    static constexpr int kBusy = -10003;

    GameHub(EventLoop& loop, Store& store, HubServer& server, SlotMachine& machine, std::string name);

    const std::string& name() const override { return m_name; }
    Result invoke(HubConnection& connection, const std::string& method,
                  const rapidjson::Value& arguments) override;

    // The next spins of the account (0: of anyone) are made to be these, in order, after those
    // queued before.
    void force(int64_t accountId, const std::vector<ForcedOutcome>& outcomes);
    // What the next spin of the account is made to be, taken from its queue, else from anyone's;
    // None when both are empty. Spins without an account (the try room) take anyone's (0).
    ForcedOutcome takeForced(int64_t accountId);

    static int64_t betPerLine(int room) { return room == 1 ? 100 : room == 2 ? 1000 : 10000; }

private:
    Result playGame(HubConnection& connection, const rapidjson::Value& arguments);
    Result spin(HubConnection& connection, const rapidjson::Value& arguments);
    Result finishBonus(HubConnection& connection);
    void poolChanged(int room);
    // The queue the account's next spin takes from: its own, else anyone's; null when both are empty.
    std::deque<ForcedOutcome>* forcedQueue(int64_t accountId);

    EventLoop& m_loop;
    Store& m_store;
    HubServer& m_server;
    SlotMachine& m_machine;
    std::string m_name;
    std::map<int64_t, std::deque<ForcedOutcome>> m_forced;
    std::map<int, bool> m_updateQueued;  // a room's "UpdateJackPot" is sent at most once a second
};

}  // namespace devserver
