/*
 * Runs a continuous dice round for all connected players: betting, then closed, then result, then
 * a new round, driven by a one-shot timer set anew after each phase change. Bets go into
 * taixiu_bets together with their stake. On leaving the closed phase the dice are rolled and
 * stored, the bets are settled per currency, and each player is paid along with a row in
 * taixiu_results. The rounds live in the database, so one cut short is completed at the next
 * start; the phase, its end time, the hidden connections and the development overrides are only in
 * memory. Clients receive pushes of JSON text, and the lists are read from the stored results.
 */
#include "devserver/TaiXiuHub.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

#include "devserver/Json.h"

namespace devserver {

namespace {

namespace names = minigame;

// The dice columns stay NULL until the roll, and finished stays 0 until every bettor of the round
// has been paid. The primary key of taixiu_results allows one payout per player, round and
// currency, which is what makes settling a round repeatable.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS taixiu_sessions(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    started_at INTEGER NOT NULL,
    dice1 INTEGER, dice2 INTEGER, dice3 INTEGER,
    finished INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS taixiu_bets(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session_id INTEGER NOT NULL,
    account_id INTEGER NOT NULL,
    currency INTEGER NOT NULL,
    side INTEGER NOT NULL,
    amount INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS taixiu_bets_round ON taixiu_bets(session_id, currency, account_id);
CREATE TABLE IF NOT EXISTS taixiu_results(
    session_id INTEGER NOT NULL,
    account_id INTEGER NOT NULL,
    currency INTEGER NOT NULL,
    side INTEGER NOT NULL,
    bet INTEGER NOT NULL,
    refund INTEGER NOT NULL,
    prize INTEGER NOT NULL,
    PRIMARY KEY(session_id, account_id, currency));
CREATE INDEX IF NOT EXISTS taixiu_results_player ON taixiu_results(account_id, currency, session_id);
)";

// The order here is the order in which roomsText writes its rooms and finishRound settles the
// currencies.
constexpr int kCurrencies[] = {kBit, kBac};

// Every value other than kTai gives the second name, so callers must pass a valid side.
std::string sideName(int side) {
    return side == taixiu::kTai ? "Tài" : "Xỉu";
}

// Adds one element to a comma-separated JSON list.
void addItem(std::string& list, const std::string& item) {
    if (!list.empty()) list += ',';
    list += item;
}

// A list's rows as a JSON array; none when the store fails (the list is asked for again).
template <class Build>
std::string rowsOrNone(Build build) {
    // The build callable returns the items without brackets. If it fails halfway, the rows
    // gathered so far are dropped with it, so a client gets a full list or an empty one.
    // Exceptions other than DatabaseError pass through.
    try {
        std::string list = "[";
        list += build();
        return list + "]";
    } catch (const DatabaseError&) {
        return "[]";
    }
}

// What a player holds of one round in one currency.
struct Holding {
    // One side is enough because bet() refuses a stake on the other side in the same round and
    // currency.
    int side = 0;
    int64_t bet = 0, refund = 0, prize = 0;
};

}  // namespace

// Recovery comes first: rounds left with finished = 0 are settled before a new one opens. Reading
// them after openRound() would also pick up the new round, whose row starts with finished = 0 too.
// A failed payment during recovery is logged and leaves its round for the next start, while a
// failure to read the rounds or open one leaves the constructor as an exception.
TaiXiuHub::TaiXiuHub(EventLoop& loop, Store& store, HubServer& server, const DevOptions& options,
                     uint64_t seed)
    : MiniGameHub(store, server, minigame::kTaiXiu),
      m_loop(loop),
      m_phases(options.taiXiuPhases),
      m_dice(seed) {
    m_store.database().exec(kSchema);
    // The ids are copied out so that the SELECT is over before finishRound updates the same table.
    std::vector<int64_t> unfinished;
    for (Database::Query query(m_store.database(), "SELECT id FROM taixiu_sessions WHERE finished = 0");
         query.step();)
        unfinished.push_back(query.integer(0));
    for (const int64_t session : unfinished)
        finishRound(session);
    openRound();
    schedule();
    // Refreshes the totals once a second while bets can change them; in the other phases they
    // stand still, and sayPhase has already sent them. The weak pointer is tested before any
    // member is read, because the loop may call this after the hub is gone.
    m_loop.every(std::chrono::seconds(1), [this, alive = std::weak_ptr(m_alive)] {
        if (alive.expired() || m_status != kBetting) return;
        try {
            const std::string rooms = roomsText();
            tellWatchers([&](HubConnection& connection) {
                invokeClient(connection, names::kCurrentRoomsInfo, rooms);
            });
        } catch (const DatabaseError&) {
            // the next second tells them
        }
    });
}

TaiXiuHub::~TaiXiuHub() {
    *m_alive = false;
}

// ---- the clock ----------------------------------------------------------------------------------

void TaiXiuHub::schedule() {
    // Rounding up keeps the timer from firing before m_phaseEnd: 1500.2 ms left becomes 1501 ms. A
    // phase end already past gives a delay of 0 rather than a negative one.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(m_phaseEnd - Clock::now());
    // The timer remembers the generation it was set in. When nextPhase() runs by another way, from
    // bet() or the development action, the number has moved on and the older timer does nothing,
    // so a phase is not skipped.
    m_loop.after(std::max(delay, std::chrono::milliseconds(0)),
                 [this, generation = m_generation, alive = std::weak_ptr(m_alive)] {
                     if (!alive.expired() && generation == m_generation) nextPhase();
                 });
}

// The insert comes before the members change, so if it throws, the hub still holds the old round
// and phase and nextPhase() can try again. The phase length is measured on Clock, not on the
// store's clock, so freezing or advancing the latter does not alter the rounds.
void TaiXiuHub::openRound() {
    Database::Query(m_store.database(), "INSERT INTO taixiu_sessions(started_at) VALUES(?)")
        .bind(1, m_store.now())
        .run();
    // Must be read before any other insert on this database, or it would name a different row.
    m_session = m_store.database().lastInsertId();
    m_status = kBetting;
    m_phaseEnd = Clock::now() + m_phases.betting;
}

// Moves one step: betting to closed, closed to result, result to a new betting phase. It catches
// failures itself and always sets the next timer, so the rounds go on after an error.
void TaiXiuHub::nextPhase() {
    ++m_generation;
    try {
        if (m_status == kResult) {
            openRound();
        } else {
            // Settles before the status changes. If this throws, the status is still kClosed and
            // the next attempt settles again, with the same dice if they were already stored.
            if (m_status == kClosed) finishRound(m_session);
            m_status = m_status == kBetting ? kClosed : kResult;
            // Uses the status just set on the line above, so the length is that of the phase being
            // entered.
            m_phaseEnd = Clock::now() + (m_status == kClosed ? m_phases.closed : m_phases.result);
        }
        tellWatchers([&](HubConnection& connection) { sayPhase(connection); });
    } catch (const std::exception& failure) {
        // The store failed: a phase that could not change is tried again in a second.
        std::fprintf(stderr, "vantor-devserver: dice round %lld: %s\n", static_cast<long long>(m_session),
                     failure.what());
        // A timer that fired has its phase end behind it, and without this the retry would follow
        // at once, again and again. If the phase did change and only the telling failed, the new
        // end lies ahead and is kept.
        if (m_phaseEnd <= Clock::now()) m_phaseEnd = Clock::now() + std::chrono::seconds(1);
    }
    schedule();
}

// Gives none for an unknown round as well as for one not rolled yet. Testing the first column is
// enough, since one UPDATE writes all three.
std::optional<taixiu::Dice> TaiXiuHub::diceOf(int64_t session) {
    Database::Query query(m_store.database(), "SELECT dice1, dice2, dice3 FROM taixiu_sessions WHERE id = ?");
    query.bind(1, session);
    if (!query.step() || query.isNull(0)) return std::nullopt;
    taixiu::Dice dice;
    for (int i = 0; i < 3; ++i)
        dice.faces[i] = static_cast<int>(query.integer(i));
    return dice;
}

// Can be repeated for the same round: stored dice are reused and players who already have a result
// row are passed over. A payment that fails does not stop the others.
void TaiXiuHub::finishRound(int64_t session) {
    Database& db = m_store.database();
    std::optional<taixiu::Dice> rolled = diceOf(session);
    if (!rolled) {
        // Faces set by the development action serve for one roll only. The roll is stored before
        // any money moves, so a payout resumed after a stop uses the same faces as the payments
        // already made.
        rolled = m_forced ? *m_forced : m_dice.roll();
        m_forced.reset();
        Database::Query(db, "UPDATE taixiu_sessions SET dice1 = ?, dice2 = ?, dice3 = ? WHERE id = ?")
            .bind(1, rolled->faces[0])
            .bind(2, rolled->faces[1])
            .bind(3, rolled->faces[2])
            .bind(4, session)
            .run();
    }
    const taixiu::Dice dice = *rolled;
    bool paidAll = true;
    for (const int currency : kCurrencies) {
        // The bets are handed to settle in the order they were placed, and settled[i] belongs to
        // bets[i].
        std::vector<taixiu::Bet> bets;
        Database::Query query(db,
                              "SELECT account_id, side, amount FROM taixiu_bets WHERE session_id = ? AND "
                              "currency = ? ORDER BY id");
        query.bind(1, session).bind(2, currency);
        while (query.step())
            bets.push_back({query.integer(0), static_cast<int>(query.integer(1)), query.integer(2)});
        const auto settled = taixiu::settle(bets, dice.winner(), taixiu::limitsOf(currency)->houseCover);
        // Adds up a player's several bets into one payout: stakes of 1000 and 500 on one side
        // become a single holding with bet 1500 and the sums of their refunds and prizes.
        std::map<int64_t, Holding> holdings;
        for (size_t i = 0; i < bets.size(); ++i) {
            Holding& holding = holdings[bets[i].accountId];
            holding.side = bets[i].side;
            holding.bet += bets[i].amount;
            holding.refund += settled[i].refund;
            holding.prize += settled[i].prize;
        }
        for (const auto& [account, holding] : holdings) {
            Database::Query paid(db,
                                 "SELECT 1 FROM taixiu_results WHERE session_id = ? AND account_id = ? AND "
                                 "currency = ?");
            paid.bind(1, session).bind(2, account).bind(3, currency);
            if (paid.step()) continue;
            try {
                // Each player has a transaction of their own, holding both the payments and the
                // result row. Either both are kept or neither is, so a row in taixiu_results
                // proves the payment. Bettors who won nothing get a row too, which their history
                // needs.
                Store::Play play(m_store, account, currency);
                play.pay(holding.refund, "tai xiu refund");
                play.pay(holding.prize, "tai xiu prize");
                Database::Query(
                    db,
                    "INSERT INTO taixiu_results(session_id, account_id, currency, side, bet, refund, "
                    "prize) VALUES(?, ?, ?, ?, ?, ?, ?)")
                    .bind(1, session)
                    .bind(2, account)
                    .bind(3, currency)
                    .bind(4, holding.side)
                    .bind(5, holding.bet)
                    .bind(6, holding.refund)
                    .bind(7, holding.prize)
                    .run();
                play.commit();
            } catch (const std::exception& failure) {
                paidAll = false;
                std::fprintf(stderr, "vantor-devserver: dice round %lld, account %lld: %s\n",
                             static_cast<long long>(session), static_cast<long long>(account),
                             failure.what());
            }
        }
    }
    // With a payment missing the round stays unfinished: accountResult refuses it, and the
    // constructor takes it up again at the next start.
    if (paidAll)
        Database::Query(db, "UPDATE taixiu_sessions SET finished = 1 WHERE id = ?").bind(1, session).run();
}

// ---- what the players are told ------------------------------------------------------------------

void TaiXiuHub::tellWatchers(const std::function<void(HubConnection&)>& say) {
    // Connections that closed the game are left out until rooms() takes them off the hidden list.
    m_server.forEach(name(), [&](HubConnection& connection) {
        if (m_hidden.count(connection.id())) return;
        HubConnection::Batch batch(connection);
        say(connection);
    });
}

// The round as the game shows it on entering a phase: the session and its countdown, the totals,
// and the dice once rolled or the history when a round opens.
void TaiXiuHub::sayPhase(HubConnection& connection) {
    invokeClient(connection, names::kCurrentSession, sessionText());
    invokeClient(connection, names::kCurrentRoomsInfo, roomsText());
    // The dice are read back from the database rather than kept in memory, and are sent in the
    // result phase only.
    if (const auto dice = m_status == kResult ? diceOf(m_session) : std::nullopt)
        invokeClient(connection, names::kCurrentResult,
                     "{\"GameSessionID\":" + std::to_string(m_session) + ",\"Dice1\":" +
                         std::to_string(dice->faces[0]) + ",\"Dice2\":" + std::to_string(dice->faces[1]) +
                         ",\"Dice3\":" + std::to_string(dice->faces[2]) +
                         ",\"DiceSum\":" + std::to_string(dice->sum()) +
                         ",\"LocationIDWin\":" + std::to_string(dice->winner()) + "}");
    if (m_status == kBetting) invokeClient(connection, names::kGameHistory, historyText());
}

std::string TaiXiuHub::sessionText() const {
    // With the clock frozen (pictures alike on every run) every phase shows as just begun.
    const auto length = m_status == kBetting  ? m_phases.betting
                        : m_status == kClosed ? m_phases.closed
                                              : m_phases.result;
    // Part seconds count as whole ones: with 2.3 s left the client is told 3. An end already past
    // would be zero or less and is shown as 0.
    const auto left = m_store.clockFrozen()
                          ? std::chrono::ceil<std::chrono::seconds>(length).count()
                          : std::chrono::ceil<std::chrono::seconds>(m_phaseEnd - Clock::now()).count();
    const long long remaining = std::max<long long>(left, 0);
    // The countdown goes into RemainBetting while bets are open and into RemainWaiting in the
    // other two phases; the one not in use is 0.
    return "{\"GameSessionID\":" + std::to_string(m_session) + ",\"GameStatus\":" + std::to_string(m_status) +
           ",\"RemainBetting\":" + std::to_string(m_status == kBetting ? remaining : 0) +
           ",\"RemainWaiting\":" + std::to_string(m_status == kBetting ? 0 : remaining) + "}";
}

// One room a currency: [{room of Bit}],[{room of Bac}]; side 1 (Xiu) is "1", side 2 (Tai) "2".
std::string TaiXiuHub::roomsText() {
    // Indexed directly by currency and side, both 1 or 2, so row and column 0 stay unused. Pairs
    // without bets give no row in the query and keep their zeros.
    int64_t total[3][3] = {}, players[3][3] = {};
    Database::Query query(m_store.database(),
                          "SELECT currency, side, SUM(amount), COUNT(DISTINCT account_id) FROM taixiu_bets "
                          "WHERE session_id = ? GROUP BY currency, side");
    query.bind(1, m_session);
    while (query.step()) {
        const int64_t currency = query.integer(0), side = query.integer(1);
        // Keeps a stored value outside the known currencies and sides from indexing past the
        // arrays.
        if (currency < kBit || currency > kBac || side < taixiu::kXiu || side > taixiu::kTai) continue;
        total[currency][side] = query.integer(2);
        players[currency][side] = query.integer(3);
    }
    std::string text;
    for (const int currency : kCurrencies) {
        addItem(text, "[{\"BetType\":" + std::to_string(currency) +
                          ",\"TotalBetValue1\":" + std::to_string(total[currency][taixiu::kXiu]) +
                          ",\"TotalBetValue2\":" + std::to_string(total[currency][taixiu::kTai]) +
                          ",\"TotalAccount1\":" + std::to_string(players[currency][taixiu::kXiu]) +
                          ",\"TotalAccount2\":" + std::to_string(players[currency][taixiu::kTai]) + "}]");
    }
    return text;
}

std::string TaiXiuHub::historyText() {
    std::string rows;
    // Any round with dice is listed, so the current one appears as soon as it is rolled.
    Database::Query query(m_store.database(),
                          "SELECT id, dice1 + dice2 + dice3 FROM taixiu_sessions WHERE dice1 IS NOT NULL "
                          "ORDER BY id DESC LIMIT ?");
    query.bind(1, kHistoryLength);
    while (query.step()) {
        const int64_t sum = query.integer(1);
        addItem(rows, "{\"GameSessionID\":" + std::to_string(query.integer(0)) +
                          ",\"DiceSum\":" + std::to_string(sum) + ",\"LocationIDWin\":" +
                          std::to_string(sum >= 11 ? taixiu::kTai : taixiu::kXiu) + "}");
    }
    return "[" + rows + "]";
}

// The player's side and summed stake in the current round, or {0, 0} without a bet; 0 is no valid
// side, so callers test for it. Reading one row suffices because bet() keeps a player to one side
// per currency.
std::pair<int, int64_t> TaiXiuHub::stakeOf(int64_t accountId, int currency) {
    Database::Query query(
        m_store.database(),
        "SELECT side, SUM(amount) FROM taixiu_bets WHERE session_id = ? AND currency = ? AND "
        "account_id = ? GROUP BY side");
    query.bind(1, m_session).bind(2, currency).bind(3, accountId);
    if (!query.step()) return {0, 0};
    return {static_cast<int>(query.integer(0)), query.integer(1)};
}

// [the player's bets in this round and currency (one a side)], the player's balance in it.
std::string TaiXiuHub::betsText(int64_t accountId, int currency) {
    const auto [side, staked] = stakeOf(accountId, currency);
    std::string bets;
    // Without a bet the list is empty but the balance still follows, as in "[],5000".
    if (side != 0)
        bets = "{\"AccountID\":" + std::to_string(accountId) + ",\"LocationID\":" + std::to_string(side) +
               ",\"BetValue\":" + std::to_string(staked) + ",\"BetType\":" + std::to_string(currency) + "}";
    return "[" + bets + "]," + std::to_string(m_store.balance(accountId, currency));
}

// ---- the calls ----------------------------------------------------------------------------------

std::optional<Hub::Result> TaiXiuHub::invokeGame(HubConnection& connection, const std::string& method,
                                                 const rapidjson::Value& arguments) {
    // A store failure becomes an error code for the caller instead of leaving the hub. A method
    // name not matched here gives none, which leaves it to the caller.
    try {
        if (method == names::kGetCurrentRoomsTaiXiu) return rooms(connection, arguments);
        if (method == names::kSetBetTaiXiu) return bet(connection, arguments);
        if (method == names::kGetAccountResultTaiXiu) return accountResult(connection, arguments);
    } catch (const DatabaseError&) {
        return Result::ok(std::to_string(kInternalError));
    }
    return std::nullopt;
}

// The game opened (or its currency changed): everything the panel shows, and the game is shown again
// to a connection that had closed it.
Hub::Result TaiXiuHub::rooms(HubConnection& connection, const rapidjson::Value& arguments) {
    const auto currency = currencyArgument(arguments, 0);
    if (arguments.Size() != 1 || !currency) return Result::ok(std::to_string(kBadData));
    // From here on tellWatchers reaches this connection again.
    m_hidden.erase(connection.id());
    sayPhase(connection);
    // sayPhase sends the history only while betting, so this fills it in for the other phases
    // without sending it twice.
    if (m_status != kBetting) invokeClient(connection, names::kGameHistory, historyText());
    invokeClient(connection, names::kBetOfAccount, betsText(connection.accountId(), *currency));
    return Result::ok("null");
}

// The cheap checks on arguments and phase come before any database work. The stake and the bet row
// are then written in one transaction, and the new state is pushed before the answer is returned.
Hub::Result TaiXiuHub::bet(HubConnection& connection, const rapidjson::Value& arguments) {
    const auto currency = currencyArgument(arguments, 0);
    const auto side = intArgument(arguments, 1);
    const auto amount = intArgument(arguments, 2);
    auto answer = [](int code) { return Result::ok(std::to_string(code)); };
    if (arguments.Size() != 3 || !currency || !side || !amount) return answer(kBadData);
    if (*side != taixiu::kXiu && *side != taixiu::kTai) return answer(kBadSide);
    const taixiu::Limits& limits = *taixiu::limitsOf(*currency);
    // Bounding the single amount first also keeps the sum with the earlier stakes, checked below,
    // from overflowing.
    if (*amount < limits.minimumBet || *amount > limits.roundLimit) return answer(kBadData);
    // Bets stop one phase before the dice are rolled, so none can be placed with the result known,
    // and finishRound reads a set of bets that no longer changes.
    if (m_status != kBetting) return answer(kBettingOver);
    const int64_t account = connection.accountId();
    try {
        const auto [taken, staked] = stakeOf(account, *currency);
        if (taken != 0 && taken != *side) return answer(kOtherSideTaken);
        // The limit holds for the whole round, not for one bet. If it were 1000 with 700 already
        // staked, 300 more would pass and 301 would be refused.
        if (staked + *amount > limits.roundLimit) return answer(kBadData);
        // Leaving the block before commit(), by a refused stake or a failed insert, undoes both
        // the movement and the row. There is then no bet without its stake and no stake without
        // its bet.
        Store::Play play(m_store, account, *currency);
        play.stake(*amount, "tai xiu bet");
        Database::Query(m_store.database(),
                        "INSERT INTO taixiu_bets(session_id, account_id, currency, side, amount) "
                        "VALUES(?, ?, ?, ?, ?)")
            .bind(1, m_session)
            .bind(2, account)
            .bind(3, *currency)
            .bind(4, *side)
            .bind(5, *amount)
            .run();
        play.commit();
    } catch (const Store::InsufficientFunds&) {
        return answer(kShortBalance);
    } catch (const std::exception&) {
        return answer(kInternalError);
    }
    invokeClient(connection, names::kBetOfAccount, betsText(account, *currency));
    // Development only: counts the stakes of all players on that side. With total=2000 and 1500
    // already there, a bet of 400 leaves the round open and one of 500 ends it.
    if (m_endAt && m_endAt->currency == *currency && m_endAt->side == *side) {
        Database::Query total(m_store.database(),
                              "SELECT COALESCE(SUM(amount), 0) FROM taixiu_bets WHERE session_id = ? AND "
                              "currency = ? AND side = ?");
        total.bind(1, m_session).bind(2, *currency).bind(3, *side);
        if (total.step() && total.integer(0) >= m_endAt->total) {
            // Its pushes go out before the bet's answer: a client sees the round end with it.
            m_endAt.reset();
            // Bets are accepted only while betting, so the two steps lead through closed to
            // result, settling the round on the way. The timer set by the first step is outdated
            // by the second.
            nextPhase();
            nextPhase();
        }
    }
    return answer(kAccepted);
}

// The player's results of a finished round, one entry a currency played (none: nothing played).
Hub::Result TaiXiuHub::accountResult(HubConnection& connection, const rapidjson::Value& arguments) {
    const auto session = intArgument(arguments, 0);
    if (arguments.Size() != 1 || !session) return Result::ok(std::to_string(kBadData));
    {
        Database::Query finished(m_store.database(), "SELECT finished FROM taixiu_sessions WHERE id = ?");
        finished.bind(1, *session);
        // Results are given out only when everyone in the round is paid; an unknown round gets the
        // same answer.
        if (!finished.step() || finished.integer(0) != 1) return Result::ok(std::to_string(kBadData));
    }
    const int64_t account = connection.accountId();
    std::string results;
    Database::Query query(
        m_store.database(),
        "SELECT currency, side, bet, refund, prize FROM taixiu_results WHERE session_id = ? "
        "AND account_id = ? ORDER BY currency");
    query.bind(1, *session).bind(2, account);
    while (query.step()) {
        const int currency = static_cast<int>(query.integer(0));
        addItem(results, "[{\"AccountID\":" + std::to_string(account) +
                             ",\"GameSessionID\":" + std::to_string(*session) +
                             ",\"Balance\":" + std::to_string(m_store.balance(account, currency)) +
                             ",\"BetType\":" + std::to_string(currency) +
                             ",\"LocationID\":" + std::to_string(query.integer(1)) +
                             ",\"BetValue\":" + std::to_string(query.integer(2)) +
                             ",\"RefundValue\":" + std::to_string(query.integer(3)) +
                             ",\"PrizeValue\":" + std::to_string(query.integer(4)) + "}]");
    }
    invokeClient(connection, names::kResultOfAccount, results);
    return Result::ok("null");
}

// Only the pushes made through tellWatchers stop; the player's bets stay in the round and are
// settled as usual.
void TaiXiuHub::hidden(HubConnection& connection) {
    m_hidden.insert(connection.id());
}

void TaiXiuHub::disconnected(HubConnection& connection) {
    // Keeps the set from holding ids of connections that are gone.
    m_hidden.erase(connection.id());
}

// ---- the lists ----------------------------------------------------------------------------------

// Each player's biggest prize in the currency, biggest first.
std::string TaiXiuHub::topWinnerRows(int currency, int count) {
    return rowsOrNone([&] {
        std::string rows;
        // Each player appears once, with their best single round. Equal prizes are ordered by the
        // first round the player won in this currency: a first win in round 12 goes before one in
        // round 15.
        Database::Query query(
            m_store.database(),
            "SELECT account_id, MAX(prize) AS best FROM taixiu_results WHERE currency = ? AND "
            "prize > 0 GROUP BY account_id ORDER BY best DESC, MIN(session_id) LIMIT ?");
        query.bind(1, currency).bind(2, count);
        while (query.step()) {
            addItem(rows, "{\"UserFullName\":" + jsonString(displayName(query.integer(0))) +
                              ",\"PrizeValue\":" + std::to_string(query.integer(1)) + "}");
        }
        return rows;
    });
}

// The player's finished rounds in the currency, newest first.
std::string TaiXiuHub::accountHistoryRows(int64_t accountId, int currency, int count) {
    return rowsOrNone([&] {
        std::string rows;
        // Rows come from the results table, so a round shows up once this player's payment is
        // committed, and an open bet is not listed. The join adds the start time and the dice.
        Database::Query query(
            m_store.database(),
            "SELECT r.session_id, s.started_at, r.side, s.dice1 + s.dice2 + s.dice3, r.bet, "
            "r.refund, r.prize FROM taixiu_results r JOIN taixiu_sessions s ON s.id = "
            "r.session_id WHERE r.account_id = ? AND r.currency = ? ORDER BY r.session_id "
            "DESC LIMIT ?");
        query.bind(1, accountId).bind(2, currency).bind(3, count);
        while (query.step())
            addItem(rows,
                    "{\"GameSessionID\":" + std::to_string(query.integer(0)) +
                        ",\"StartTime\":" + jsonString(isoTime(query.integer(1))) +
                        ",\"LocationName\":" + jsonString(sideName(static_cast<int>(query.integer(2)))) +
                        ",\"Result\":" + jsonString(std::to_string(query.integer(3))) +
                        ",\"TotalBetValue\":" + std::to_string(query.integer(4)) +
                        ",\"RefundValue\":" + std::to_string(query.integer(5)) +
                        ",\"PrizeValue\":" + std::to_string(query.integer(6)) + "}");
        return rows;
    });
}

// ---- development --------------------------------------------------------------------------------

std::optional<HttpReply> TaiXiuHub::development(const std::string& action, const HttpRequest& request) {
    if (action == "dice") {
        // values=1,2,3: the next roll's faces.
        const std::string values = request.param("values");
        taixiu::Dice dice;
        // Faces sit at positions 0, 2 and 4 with commas at 1 and 3. The length is tested first, so
        // the indexing stays inside the text, and m_forced is set only after all three faces have
        // passed.
        for (size_t i = 0; i < 3; ++i) {
            const size_t at = 2 * i;
            if (values.size() != 5 || (i < 2 && values[at + 1] != ',') || values[at] < '1' ||
                values[at] > '6')
                return HttpReply::text(400, "Cần ba mặt xúc xắc từ 1 đến 6: values=1,2,3.");
            dice.faces[i] = values[at] - '0';
        }
        m_forced = dice;
        return HttpReply::json("{\"ok\":true}");
    }
    if (action == "end-round-at") {
        // currency=1&side=2&total=2000: the bet that brings Tai's total in Bit to 2000 ends the round.
        int currency = 0, side = 0;
        long long total = 0;
        const std::string c = request.param("currency"), s = request.param("side"),
                          t = request.param("total");
        // The whole text must be a number that fits the target type: "12x", " 5", an empty value
        // and an overflowing one are all refused.
        auto number = [](const std::string& text, auto& out) {
            const char* end = text.data() + text.size();
            auto [at, error] = std::from_chars(text.data(), end, out);
            return !text.empty() && error == std::errc() && at == end;
        };
        if (!number(c, currency) || !number(s, side) || !number(t, total) ||
            (currency != kBit && currency != kBac) || (side != taixiu::kXiu && side != taixiu::kTai) ||
            total < 1)
            return HttpReply::text(400, "Cần currency=1|2, side=1|2 và total>0.");
        // Replaces an earlier target. It is tested only after an accepted bet on that side and
        // currency, so a total already reached takes effect with the next such bet, and an
        // unreached one carries over to later rounds.
        m_endAt = EndAt{currency, side, total};
        return HttpReply::json("{\"ok\":true}");
    }
    if (action == "next-phase") {
        // A failure inside is logged there and not thrown, so the status in the reply is the one
        // actually reached.
        nextPhase();
        return HttpReply::json("{\"GameSessionID\":" + std::to_string(m_session) +
                               ",\"GameStatus\":" + std::to_string(m_status) + "}");
    }
    return std::nullopt;
}

}  // namespace devserver
