/*
 * Runs the poker slot: a spin takes the room's stake, draws a hand, settles it and moves stake,
 * pool and prize within one store play before telling the client. m_watching keeps, per
 * connection, the currency and room it follows and the pool figure last sent. m_changed gathers
 * rooms whose pool a spin touched, and the timer's pushPools drains it towards the watchers.
 * m_forced holds hands queued by the development endpoint until a spin uses them. Lists are read
 * back from the poker_spins rows that spins write.
 */
#include "devserver/PokerSlotHub.h"

#include <algorithm>

#include "devserver/Json.h"
#include "rules/CredentialToken.h"

namespace devserver {

namespace {

// Run at each construction, so every statement must tolerate tables and indexes that already
// exist. The indexes follow the two list queries: newest per account, and biggest prize per
// currency.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS poker_spins(
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, currency INTEGER NOT NULL, room INTEGER NOT NULL,
    at INTEGER NOT NULL, bet INTEGER NOT NULL, prize INTEGER NOT NULL, hand_type INTEGER NOT NULL,
    cards TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS poker_spins_by_account ON poker_spins(account_id, currency, id);
CREATE INDEX IF NOT EXISTS poker_spins_by_prize ON poker_spins(currency, prize);
)sql";

std::string cardsText(const Hand& cards) {
    std::string text;
    for (int card : cards)
        text.append(text.empty() ? "" : ",").append(std::to_string(card));
    return text;
}

// "ID,ID,ID,ID,ID": five different cards 0-51 written in decimal; none for anything else.
std::optional<Hand> parseCards(const std::string& text) {
    Hand cards{};
    size_t count = 0;
    // The bound includes text.size(), so a trailing comma yields an empty item and is refused.
    // Without a further comma, end becomes the text's size and start moves past it, ending the
    // loop.
    for (size_t start = 0; start <= text.size(); ++count) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        // The count test guards the write below against a sixth card. Two digits at most keep stoi
        // from overflowing; 99 gets through here and is refused by validHand.
        if (count == cards.size() || item.empty() || item.size() > 2 ||
            !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        cards[count] = std::stoi(item);
        start = end + 1;
    }
    if (count != cards.size() || !validHand(cards)) return std::nullopt;
    return cards;
}

}  // namespace

PokerSlotHub::PokerSlotHub(EventLoop& loop, Store& store, HubServer& server, const DevOptions&, uint64_t seed)
    : MiniGameHub(store, server, minigame::kPokerSlot), m_dealer(seed) {
    // The timer can fire after the hub is gone. It holds a weak pointer and touches the hub only
    // while m_alive exists.
    loop.every(kPoolPushPeriod, [this, alive = std::weak_ptr(m_alive)] {
        if (!alive.expired()) pushPools();
    });
    m_store.database().exec(kSchema);
    // Pools are kept per room and currency, and each starts from a seed derived from that room's
    // stake. Dereferencing roomStake relies on it knowing every room from 1 to kRooms in both
    // currencies.
    for (int currency : {kBit, kBac})
        for (int room = 1; room <= pokerslot::kRooms; ++room)
            m_store.seedPool(pokerslot::poolOwner(room), currency,
                             pokerslot::poolSeed(*pokerslot::roomStake(currency, room)));
}

PokerSlotHub::~PokerSlotHub() {
    // Expires the timer's weak pointer before the members pushPools uses are destroyed.
    m_alive.reset();
}

std::optional<Hub::Result> PokerSlotHub::invokeGame(HubConnection& connection, const std::string& method,
                                                    const rapidjson::Value& arguments) {
    if (method == minigame::kGetJackpotPokerSlot) return jackpot(connection, arguments);
    if (method == minigame::kSpinPokerSlot) return spin(connection, arguments);
    return std::nullopt;
}

std::string PokerSlotHub::jackpotArguments(int currency, int room, int64_t pool) {
    return "{\"Jackpot\":" + std::to_string(pool) + ",\"BetType\":" + std::to_string(currency) +
           ",\"RoomID\":" + std::to_string(room) + "}";
}

Hub::Result PokerSlotHub::jackpot(HubConnection& connection, const rapidjson::Value& arguments) {
    const auto currency = currencyArgument(arguments, 0);
    const auto room = intArgument(arguments, 1);
    // The room is checked at 64 bits; the cast to int below comes after roomStake has accepted it.
    if (arguments.Size() != 2 || !currency || !room || !pokerslot::roomStake(*currency, *room))
        return Result::ok(std::to_string(kBadData));
    // Asking for a pool also makes the connection a watcher of that room, replacing the one it
    // watched before.
    tellPool(connection, *currency, static_cast<int>(*room));
    return Result::ok("null");
}

Hub::Result PokerSlotHub::spin(HubConnection& connection, const rapidjson::Value& arguments) {
    const auto currency = currencyArgument(arguments, 0);
    const auto roomArgument = intArgument(arguments, 1);
    // Evaluated only when both arguments were read, so one test of roomStake below covers a bad
    // currency, a bad room and an unknown pair.
    const auto roomStake =
        currency && roomArgument ? pokerslot::roomStake(*currency, *roomArgument) : std::nullopt;
    if (arguments.Size() != 2 || !roomStake) return Result::ok(std::to_string(kBadData));
    const int64_t stake = *roomStake;
    const int bet = *currency;
    const int room = static_cast<int>(*roomArgument);
    const int64_t accountId = connection.accountId();
    if (!m_store.accountById(accountId)) return Result::ok(std::to_string(kAccountMissing));

    const int64_t owner = pokerslot::poolOwner(room);
    try {
        Store::Play play(m_store, accountId, bet);
        // Leaves before anything is staked or a forced hand is used up, so the queued hand waits
        // for the next spin.
        if (play.balance() < stake) return Result::ok(std::to_string(kShortBalance));
        // A hand queued for this account wins over the one under key 0, which serves whichever
        // account spins next.
        auto forced = m_forced.find(accountId);
        if (forced == m_forced.end()) forced = m_forced.find(0);
        const Hand cards = forced != m_forced.end() ? forced->second : m_dealer.deal();
        // The pool is read before this stake's share goes into it, so settlement works from the
        // balance before the spin.
        const pokerslot::Settlement settlement =
            pokerslot::settle(stake, m_store.poolBalance(owner, bet), cards);
        play.stake(stake, "poker slot stake", owner, settlement.poolShare);
        int64_t prize = settlement.prize;
        // A jackpot's amount comes from payJackpot rather than the settlement, and this returned
        // value is what gets stored and shown.
        if (settlement.jackpot())
            prize = play.payJackpot(owner, pokerslot::poolSeed(stake));
        else
            play.pay(prize, "poker slot prize");
        Database::Query(
            m_store.database(),
            "INSERT INTO poker_spins(account_id, currency, room, at, bet, prize, hand_type, cards) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, accountId)
            .bind(2, bet)
            .bind(3, room)
            .bind(4, m_store.now())
            .bind(5, stake)
            .bind(6, prize)
            .bind(7, settlement.type)
            .bind(8, cardsText(cards))
            .run();
        // Read straight after the insert, since another insert on the same connection would
        // replace it.
        const int64_t spinId = m_store.database().lastInsertId();
        // Built while the play is open and after the payouts, so the balance and pool shown
        // include this spin. A throw up to here skips the commit.
        std::string result =
            "{\"ResponseStatus\":0,\"AccountID\":" + std::to_string(accountId) +
            ",\"BetType\":" + std::to_string(bet) + ",\"RoomID\":" + std::to_string(room) +
            ",\"BetValue\":" + std::to_string(stake) + ",\"PrizeValue\":" + std::to_string(prize) +
            ",\"Balance\":" + std::to_string(play.balance()) + ",\"SpinID\":" + std::to_string(spinId) +
            ",\"Jackpot\":" + std::to_string(m_store.poolBalance(owner, bet)) + ",\"Cards\":[{";
        for (size_t i = 0; i < cards.size(); ++i)
            result += "\"CardID" + std::to_string(i + 1) + "\":" + std::to_string(cards[i]) + ",";
        result += "\"CardTypeID\":" + std::to_string(settlement.type) + "}]}";
        play.commit();
        // Erased after the commit, so a spin that fails earlier keeps its forced hand. The
        // iterator is still valid because nothing has changed the map since the lookup.
        if (forced != m_forced.end()) m_forced.erase(forced);
        // The client waits for the spin's number, then reads its hand (and the pool after it): the
        // answer goes first. The room's other watchers hear the pool with the next push.
        invokeClient(connection, minigame::kResultSpinPokerSlot, result);
        tellPool(connection, bet, room);
        // Marks the pool for the next timer push. A set, so many spins in one room between two
        // pushes cost one balance read.
        m_changed.insert({bet, room});
        return Result::okThenSaid(std::to_string(spinId));
    } catch (const Store::InsufficientFunds&) {
        // The player's stake was checked above: it is the house that cannot pay.
    } catch (const Store::LimitExceeded&) {
    } catch (const DatabaseError&) {
    }
    return Result::ok(std::to_string(kSystemError));
}

void PokerSlotHub::tellPool(HubConnection& connection, int currency, int room) {
    const int64_t pool = m_store.poolBalance(pokerslot::poolOwner(room), currency);
    // Records the figure being sent, which lets pushPools skip this connection if the pool has not
    // moved since.
    m_watching[connection.id()] = {currency, room, pool};
    invokeClient(connection, minigame::kJackpotPokerSlot, jackpotArguments(currency, room, pool));
}

void PokerSlotHub::pushPools() {
    if (m_changed.empty()) return;
    // Each changed pool is read once, before the walk over connections, so all its watchers hear
    // the same figure.
    std::map<std::pair<int, int>, int64_t> pools;
    for (const auto& [currency, room] : m_changed)
        pools[{currency, room}] = m_store.poolBalance(pokerslot::poolOwner(room), currency);
    m_changed.clear();
    m_server.forEach(name(), [&](HubConnection& connection) {
        const auto watch = m_watching.find(connection.id());
        if (watch == m_watching.end()) return;
        Watch& watching = watch->second;
        const auto pool = pools.find({watching.currency, watching.room});
        // After a spin that told its player 5000, a pool still at 5000 is not sent to that player
        // again; another player's spin that raises it to 5010 is.
        if (pool == pools.end() || pool->second == watching.heard) return;
        watching.heard = pool->second;
        invokeClient(connection, minigame::kJackpotPokerSlot,
                     jackpotArguments(watching.currency, watching.room, pool->second));
    });
}

void PokerSlotHub::hidden(HubConnection& connection) {
    // Ends the watch, so pool pushes stop until the client asks for a pool or spins again.
    m_watching.erase(connection.id());
}

void PokerSlotHub::disconnected(HubConnection& connection) {
    // Without this the map would keep an entry for every closed connection that had watched a
    // room.
    m_watching.erase(connection.id());
}

std::string PokerSlotHub::topWinnerRows(int currency, int count) {
    // Losing spins are left out, and between equal prizes the newer spin comes first.
    Database::Query query(m_store.database(),
                          "SELECT at, account_id, bet, prize, hand_type FROM poker_spins "
                          "WHERE currency = ? AND prize > 0 ORDER BY prize DESC, id DESC LIMIT ?");
    // Bind positions count from 1, but the columns read below count from 0; a change to the SELECT
    // list must be matched in those indexes.
    query.bind(1, currency).bind(2, count);
    std::string rows;
    while (query.step())
        rows += std::string(rows.empty() ? "" : ",") +
                "{\"CreatedTime\":" + jsonString(isoTime(query.integer(0))) +
                ",\"UserFullName\":" + jsonString(displayName(query.integer(1))) +
                ",\"BetValue\":" + std::to_string(query.integer(2)) +
                ",\"PrizeValue\":" + std::to_string(query.integer(3)) +
                ",\"CardTypeID\":" + std::to_string(query.integer(4)) + "}";
    return "[" + rows + "]";
}

std::string PokerSlotHub::accountHistoryRows(int64_t accountId, int currency, int count) {
    // Ordered by id, so the newest spin comes first. Losing spins are included, and an account
    // without spins gets "[]".
    Database::Query query(m_store.database(),
                          "SELECT id, at, bet, hand_type, prize FROM poker_spins "
                          "WHERE account_id = ? AND currency = ? ORDER BY id DESC LIMIT ?");
    query.bind(1, accountId).bind(2, currency).bind(3, count);
    std::string rows;
    while (query.step())
        rows += std::string(rows.empty() ? "" : ",") + "{\"SpinID\":" + std::to_string(query.integer(0)) +
                ",\"CreatedTime\":" + jsonString(isoTime(query.integer(1))) +
                ",\"BetValue\":" + std::to_string(query.integer(2)) +
                ",\"CardTypeID\":" + std::to_string(query.integer(3)) +
                ",\"PrizeValue\":" + std::to_string(query.integer(4)) + "}";
    return "[" + rows + "]";
}

std::optional<HttpReply> PokerSlotHub::development(const std::string& action, const HttpRequest& request) {
    if (action != "hand") return std::nullopt;
    const auto cards = parseCards(request.param("cards"));
    if (!cards) return HttpReply::text(400, "Cần năm lá bài khác nhau từ 0 đến 51.");
    // Stays 0 when no account is named, the key spin falls back to.
    int64_t accountId = 0;
    if (request.hasParam("account")) {
        const auto account = m_store.accountByName(credential::lowerName(request.param("account")));
        if (!account) return HttpReply::text(404, "Không có tài khoản này.");
        accountId = account->id;
    }
    // Assignment replaces a hand still waiting under the same key, so at most one is queued per
    // account.
    m_forced[accountId] = *cards;
    // Returns the type of the queued hand, so the caller can confirm which result to expect before
    // spinning.
    return HttpReply::json(
        "{\"ok\":true,\"CardTypeID\":" + std::to_string(pokerslot::handType(evaluateHand(*cards))) + "}");
}

}  // namespace devserver
