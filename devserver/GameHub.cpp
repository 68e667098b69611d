/*
 * Runs the slot rooms for hub connections: invoke picks the handler by method name, the store
 * holds balances, pools and free spin series, and the machine draws outcomes. A connection has to
 * join a room first, because spin and finishBonus work on the room that playGame left in it.
 * Results travel twice, as a client call with the report and as a numeric code returned from the
 * invocation. Forced outcomes wait in queues per account and replace chance when a spin takes
 * them.
 */
#include "devserver/GameHub.h"

#include "devserver/SpinReport.h"
#include "net/ProtocolNames.h"

namespace devserver {

GameHub::GameHub(EventLoop& loop, Store& store, HubServer& server, SlotMachine& machine, std::string name)
    : m_loop(loop), m_store(store), m_server(server), m_machine(machine), m_name(std::move(name)) {}

void GameHub::force(int64_t accountId, const std::vector<ForcedOutcome>& outcomes) {
    auto& queue = m_forced[accountId];
    queue.insert(queue.end(), outcomes.begin(), outcomes.end());
}

std::deque<ForcedOutcome>* GameHub::forcedQueue(int64_t accountId) {
    for (int64_t key : {accountId, int64_t{0}}) {
        auto found = m_forced.find(key);
        // A drained queue stays in the map, so emptiness is checked too: an account whose own
        // queue has run out falls through to the shared queue under 0.
        if (found != m_forced.end() && !found->second.empty()) return &found->second;
    }
    return nullptr;
}

ForcedOutcome GameHub::takeForced(int64_t accountId) {
    auto* queue = forcedQueue(accountId);
    if (!queue) return ForcedOutcome::None;
    const ForcedOutcome next = queue->front();
    queue->pop_front();
    return next;
}

Hub::Result GameHub::invoke(HubConnection& connection, const std::string& method,
                            const rapidjson::Value& arguments) {
    try {
        if (method == hub::kPlayGame) return playGame(connection, arguments);
        if (method == hub::kSpin) return spin(connection, arguments);
        if (method == hub::kFinishBonusGame) return finishBonus(connection);
        if (method == hub::kPingPong) return Result::ok(std::to_string(kOk));
    } catch (const DatabaseError&) {
        // A database failure in a handler is answered with the code that makes the client offer to
        // reconnect, so the exception does not leave the hub.
        return Result::ok(std::to_string(kNotJoined));
    }
    return Result::failed("Không có phương thức này.");
}

Hub::Result GameHub::playGame(HubConnection& connection, const rapidjson::Value& arguments) {
    // "%d,%d": 0 and the room type less one (1 to 3 for the paid rooms).
    if (arguments.Size() != 2 || !arguments[0].IsInt() || !arguments[1].IsInt() ||
        arguments[1].GetInt() < 1 || arguments[1].GetInt() > 3)
        return Result::ok(std::to_string(kNotJoined));
    // Reached only with 1 to 3, so 0 can stand for a connection without a room. The first argument
    // has to be an integer, but its value is not used.
    connection.room = arguments[1].GetInt();
    const RoomState state = m_store.roomState(connection.accountId(), connection.room);
    SpinReport report;
    report.jackpot = m_store.pool(connection.room);
    report.balance = m_store.balance(connection.accountId(), kBit);
    report.freeSpins = state.freeSpins;
    // With a series still running, the report also carries its stored lines, as the coming spins
    // will play those.
    if (state.freeSpins > 0) {
        report.lines = state.lines;
        report.totalLine = static_cast<int>(SlotMachine::parseLines(state.lines).size());
    }
    connection.invokeClient(hub::kJoinGame, report.json());
    return Result::ok(std::to_string(kOk));
}

Hub::Result GameHub::spin(HubConnection& connection, const rapidjson::Value& arguments) {
    if (connection.room == 0) return Result::ok(std::to_string(kNotJoined));
    if (arguments.Size() != 1 || !arguments[0].IsString()) return Result::ok(std::to_string(kBadLines));
    RoomState state = m_store.roomState(connection.accountId(), connection.room);
    const bool freeSpin = state.freeSpins > 0;
    // A free spin plays the series' own lines and stake, whatever the client selected.
    std::vector<int> lines = SlotMachine::parseLines(freeSpin ? state.lines : arguments[0].GetString());
    if (lines.empty()) return Result::ok(std::to_string(kBadLines));
    const int64_t bet = freeSpin ? state.betPerLine : betPerLine(connection.room);
    // A refused spin leaves the queue as it was: the outcome goes to the next spin that is played.
    auto* queue = forcedQueue(connection.accountId());
    // Only looked at here, not removed, because settling may still refuse the spin.
    const ForcedOutcome forced = queue ? queue->front() : ForcedOutcome::None;
    // The outcome is drawn before any money moves; if the store refuses the settlement, the
    // outcome is dropped and the client gets only a code.
    SpinSettlement settlement{
        connection.accountId(), connection.room, bet, lines, freeSpin, m_machine.spin(lines, bet, forced)};
    SpinResult result;
    try {
        result = m_store.settleSpin(settlement);
    } catch (const Store::InsufficientFunds&) {
        return Result::ok(std::to_string(kInsufficient));
    } catch (const Store::LimitExceeded&) {
        return Result::ok(std::to_string(kBusy));  // the prize would carry a wallet past its bound
    }
    // The spin is settled, so its forced outcome is used up. The pointer still holds because
    // std::map does not move its elements.
    if (queue) queue->pop_front();
    SpinReport report;
    report.jackpot = result.pool;
    report.balance = result.balance;
    report.freeSpins = result.state.freeSpins;
    // Taken from the state after this spin: the last free spin of a series reports 0 left and no
    // lines, while a paid spin that wins a series already reports the lines it will use.
    report.lines = result.state.freeSpins > 0 ? result.state.lines : "";
    report.totalLine = static_cast<int>(lines.size());
    // Points into the local settlement, so the report has to be turned into JSON before this
    // method returns.
    report.outcome = &settlement.outcome;
    report.jackpotPaid = result.jackpotPaid;
    connection.invokeClient(hub::kResultSpin, report.json());
    poolChanged(connection.room);
    return Result::ok(std::to_string(kOk));
}

Hub::Result GameHub::finishBonus(HubConnection& connection) {
    // The room is tested first, so the store is not asked for room 0. A refusal by the store gets
    // the same code as a missing room.
    if (connection.room == 0 || !m_store.finishBonus(connection.accountId(), connection.room))
        return Result::ok(std::to_string(kNotJoined));
    connection.invokeClient(
        hub::kResultSpinBonus,
        "{\"SpinData\":{\"Balance\":" + std::to_string(m_store.balance(connection.accountId(), kBit)) + "}}");
    return Result::ok(std::to_string(kOk));
}

// Gathers pool changes into one message per room: three spins in room 2 within a second start one
// timer, and the players there get one value, read when it fires. The timer keeps a bare pointer
// to the hub, which therefore has to outlive it.
void GameHub::poolChanged(int room) {
    if (m_updateQueued[room]) return;
    m_updateQueued[room] = true;
    m_loop.after(std::chrono::seconds(1), [this, room] {
        // Cleared first, so that a change after this message starts a new timer.
        m_updateQueued[room] = false;
        const std::string value = std::to_string(m_store.pool(room));
        m_server.forEach(m_name, [&](HubConnection& connection) {
            if (connection.room == room) connection.invokeClient(hub::kUpdateJackPot, value);
        });
    });
}

}  // namespace devserver
