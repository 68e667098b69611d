/*
 * Runs a higher-or-lower card game for hub clients, with its turns kept in the database rather
 * than in memory. A client's move goes through invokeGame and setBet to bet, which refuses it or
 * hands it to play, guessMove or take; these move the money, write the turn and a history row,
 * commit, and only then build the reply. Turns whose time has run out are settled by expire,
 * reached from the one-second sweep or from the account's own next call. Members hold what may be
 * lost on a restart: the jackpot each connection watches and the cards forced for coming turns.
 */
#include "devserver/CardSlotHub.h"

#include "devserver/Json.h"
#include "rules/CredentialToken.h"

namespace devserver {

using namespace cardslot;

namespace {

// "location" of a move in the history: the direction guessed, or none (a Play, a prize taken).
constexpr int kNoDirection = 2;

// Writes cards as parseCards reads them back: 3, 17 and 40 become "3,17,40", and no cards give an
// empty text.
std::string joined(std::span<const int> cards) {
    std::string text;
    for (int card : cards) {
        if (!text.empty()) text += ',';
        text += std::to_string(card);
    }
    return text;
}

// Reads back what joined wrote for a turn. The count is checked before the copy because the array
// has a fixed size: a longer list would be written past its end, a shorter one would leave zeros
// that pass for cards.
std::array<int, kDeckSize> deckFrom(const std::string& text) {
    std::array<int, kDeckSize> deck{};
    const auto cards = parseCards(text);
    if (!cards || cards->size() != kDeckSize) throw DatabaseError("a stored deck is not a deck");
    std::copy(cards->begin(), cards->end(), deck.begin());
    return deck;
}

// The object of "resultCardSlotSetBet" for a move that was played.
std::string betResult(int64_t prize, int64_t betValue, int step, bool jackpot, const Rates& rates,
                      int64_t balance, int64_t turnId, std::optional<int> card) {
    std::string text = "{\"responseStatus\":" + std::to_string(CardSlotHub::kOk) +
                       ",\"prizeValue\":" + std::to_string(prize) +
                       ",\"betValue\":" + std::to_string(betValue) + ",\"step\":" + std::to_string(step) +
                       ",\"isJackpot\":" + (jackpot ? "1" : "0") + ",\"betRateUp\":" + rateJson(rates.up) +
                       ",\"betRateDown\":" + rateJson(rates.down) +
                       ",\"balance\":" + std::to_string(balance) + ",\"turnId\":" + std::to_string(turnId);
    // A move that turns no card, such as taking the prize, leaves cardId out altogether.
    if (card) text += ",\"cardId\":" + std::to_string(*card);
    return text + "}";
}

}  // namespace

// Tables are created only when absent, so turns left open by an earlier run are still there and
// the first sweeps settle the late ones. The timer keeps a pointer to this hub, which therefore
// has to live as long as the loop can fire it.
CardSlotHub::CardSlotHub(EventLoop& loop, Store& store, HubServer& server, const DevOptions&, uint64_t seed)
    : MiniGameHub(store, server, minigame::kCardSlot), m_random(seed) {
    m_store.database().exec(
        "CREATE TABLE IF NOT EXISTS cardslot_turns("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, currency INTEGER NOT NULL,"
        " room INTEGER NOT NULL, stake INTEGER NOT NULL, deck TEXT NOT NULL, dealt INTEGER NOT NULL,"
        " prize INTEGER NOT NULL, deadline INTEGER NOT NULL,"
        " ended TEXT NOT NULL DEFAULT '',"        // '' while open; 'lost', 'taken', 'jackpot'
        " automatic INTEGER NOT NULL DEFAULT 0,"  // the last move was the server's
        " paid INTEGER NOT NULL DEFAULT 0, jackpot INTEGER NOT NULL DEFAULT 0,"
        " started_at INTEGER NOT NULL, ended_at INTEGER);"
        "CREATE INDEX IF NOT EXISTS cardslot_turns_account ON cardslot_turns(account_id, id);"
        "CREATE INDEX IF NOT EXISTS cardslot_turns_open ON cardslot_turns(ended, deadline);"
        "CREATE INDEX IF NOT EXISTS cardslot_turns_paid ON cardslot_turns(currency, paid);"
        "CREATE TABLE IF NOT EXISTS cardslot_moves("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, turn_id INTEGER NOT NULL, account_id INTEGER NOT NULL,"
        " currency INTEGER NOT NULL, at INTEGER NOT NULL, step INTEGER NOT NULL, bet INTEGER NOT NULL,"
        " card INTEGER NOT NULL, prize INTEGER NOT NULL, location INTEGER NOT NULL,"
        " automatic INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS cardslot_moves_account ON cardslot_moves(account_id, currency, id);");
    for (int currency : {kBit, kBac})
        for (int room = 1; room <= kRooms; ++room)
            m_store.seedPool(poolOwner(room), currency, jackpotSeed(currency, room));
    loop.every(std::chrono::seconds(1), [this] { sweep(); });
}

// Answers reach the client as separate calls to its own methods; the returned value is just a
// status or null. A method that is not one of this game's gives nothing, which is different from
// an error result.
std::optional<Hub::Result> CardSlotHub::invokeGame(HubConnection& connection, const std::string& method,
                                                   const rapidjson::Value& arguments) {
    if (method == minigame::kGetJackpotCardSlot) return jackpot(connection, arguments);
    if (method == minigame::kSetBetCardSlot) return setBet(connection, arguments);
    if (method == minigame::kGetAccountInfoCardSlot) {
        try {
            // A late turn is settled before it is described, so the client sees the state after
            // the automatic move. Nothing is pushed for that move, as the account info that
            // follows already shows its outcome.
            expireIfLate(connection.accountId(), false);
            invokeClient(connection, minigame::kResultCardSlotAccountInfo,
                         accountInfo(connection.accountId()));
        } catch (const std::runtime_error&) {
            invokeClient(connection, minigame::kResultCardSlotAccountInfo,
                         "{\"responseStatus\":" + std::to_string(kSystemError) + "}");
        }
        return Result::ok("null");
    }
    return std::nullopt;
}

// ---- the jackpot ---------------------------------------------------------------------------------

std::string CardSlotHub::jackpotJson(int currency, int room) {
    return "{\"Jackpot\":" + std::to_string(m_store.poolBalance(poolOwner(room), currency)) +
           ",\"BetType\":" + std::to_string(currency) + ",\"RoomID\":" + std::to_string(room) + "}";
}

// Sends the pool's value and makes the connection a watcher of it. A connection watches one pool
// at a time: a second call for another room replaces the first.
Hub::Result CardSlotHub::jackpot(HubConnection& connection, const rapidjson::Value& arguments) {
    const auto currency = currencyArgument(arguments, 0);
    const auto room = intArgument(arguments, 1);
    // The tests run from left to right, so currency and room are read only once both are known to
    // be there. A stake of 0 marks a pair of currency and room that is not played.
    if (arguments.Size() != 2 || !currency || !room || roomStake(*currency, static_cast<int>(*room)) == 0)
        return Result::ok(std::to_string(kBadData));
    try {
        invokeClient(connection, minigame::kJackpotCardSlot, jackpotJson(*currency, static_cast<int>(*room)));
    } catch (const std::runtime_error&) {
        return Result::ok(std::to_string(kSystemError));
    }
    // Set only after the value was read and sent; a failure above leaves the former watch as it
    // was.
    m_watching[connection.id()] = {*currency, static_cast<int>(*room)};
    return Result::ok("null");
}

// Tells the watchers of one pool its new value. A reply without a pool, as from a take or a guess
// that hits no jackpot, ends here. The value is read from the store once, before the loop, and the
// same text goes to each watcher.
void CardSlotHub::poolChanged(const BetReply& reply) {
    if (!reply.pool) return;
    std::string value;
    try {
        value = jackpotJson(reply.pool->first, reply.pool->second);
    } catch (const std::runtime_error&) {  // told with the pool's next change
        return;
    }
    m_server.forEach(name(), [&](HubConnection& connection) {
        const auto watched = m_watching.find(connection.id());
        if (watched != m_watching.end() && watched->second == *reply.pool)
            invokeClient(connection, minigame::kJackpotCardSlot, value);
    });
}

// From here on poolChanged passes the connection over, until it asks for a jackpot again.
void CardSlotHub::hidden(HubConnection& connection) {
    m_watching.erase(connection.id());
}

// Without this the map would keep an entry for each connection that ever watched and then left.
void CardSlotHub::disconnected(HubConnection& connection) {
    m_watching.erase(connection.id());
}

// ---- bets ----------------------------------------------------------------------------------------

Hub::Result CardSlotHub::setBet(HubConnection& connection, const rapidjson::Value& arguments) {
    const int64_t accountId = connection.accountId();
    BetReply reply;
    try {
        reply = bet(accountId, arguments);
    } catch (const std::runtime_error&) {  // the database, or a wallet's bound: nothing was moved
        reply = refused(kSystemError);
    }
    // Refusals have negative statuses. For a move that was played, the result goes out before the
    // new jackpot value, and both after the commit made inside bet.
    if (reply.status >= 0) {
        invokeClient(connection, minigame::kResultCardSlotSetBet, reply.result);
        poolChanged(reply);
        return Result::ok(std::to_string(reply.status));
    }
    invokeClient(connection, minigame::kResultCardSlotSetBet,
                 "{\"responseStatus\":" + std::to_string(reply.status) + "}");
    // A refusal resets the client; a turn that is still open follows, so that it goes back to it.
    try {
        if (openTurnOf(accountId))
            invokeClient(connection, minigame::kResultCardSlotAccountInfo, accountInfo(accountId));
    } catch (const std::runtime_error&) {
    }
    return Result::ok(std::to_string(reply.status));
}

// Checks a move and passes it on. The arguments are currency, kind, direction and room; a
// direction has to be present for each kind, though only a guess looks at its value. Database
// errors are not caught here but in setBet, which turns them into a system error.
CardSlotHub::BetReply CardSlotHub::bet(int64_t accountId, const rapidjson::Value& arguments) {
    const auto currency = currencyArgument(arguments, 0);
    const auto kind = intArgument(arguments, 1);
    const auto direction = intArgument(arguments, 2);
    const auto room = intArgument(arguments, 3);
    if (arguments.Size() != 4 || !currency || !kind || !direction || !room || *kind < kPlay || *kind > kTake)
        return refused(kInvalid);
    if (*room < 1 || *room > kRooms) return refused(kBadRoom);
    // Has to come before openTurnOf: settling a late turn may close it or deal it another card,
    // and the checks below need the turn as it is afterwards.
    const bool late = expireIfLate(accountId, false);
    auto open = openTurnOf(accountId);
    // A late turn does not by itself stop a new one. If the automatic move ended it, play goes
    // ahead; if an automatic guess won, the turn is still open and the play is refused.
    if (*kind == kPlay) {
        if (open) return refused(kTurnInProgress);
        return play(accountId, *currency, static_cast<int>(*room));
    }
    // The guess or take was meant for the turn as the client saw it, and the server has just made
    // a move of its own there, so the client's move is dropped rather than applied to the new
    // state.
    if (late) return refused(kTimeUp);
    // With nothing open, the account's latest turn tells why: the server may have ended it, for
    // instance in a sweep just before this call, and then the answer is "time up" instead of
    // "invalid".
    if (!open) {
        Database::Query last(
            m_store.database(),
            "SELECT id, ended, automatic, paid, currency FROM cardslot_turns WHERE account_id = ? "
            "ORDER BY id DESC LIMIT 1");
        last.bind(1, accountId);
        if (!last.step()) return refused(kInvalid);
        // Taking the prize of a turn a jackpot ended (the client's way out of its jackpot display):
        // that turn's settlement again, nothing more paid.
        if (*kind == kTake && last.text(1) == "jackpot") {
            // The reply is rebuilt from the stored row: a turn that paid 205000 is sent with
            // 205000 as both prize and bet value, step 0 and no card.
            const int64_t balance = m_store.balance(accountId, static_cast<int>(last.integer(4)));
            return {kOk,
                    betResult(last.integer(3), last.integer(3), 0, false, Rates{}, balance, last.integer(0),
                              std::nullopt),
                    std::nullopt};
        }
        return refused(last.integer(2) != 0 ? kTimeUp : kInvalid);
    }
    const Turn& turn = open->turn;
    if (turn.currency != *currency) return refused(kInvalid);
    if (turn.room != *room) return refused(kBadRoom);
    // The prize can be taken only once a second card is out, so a player has to guess at least
    // once after paying the stake.
    if (*kind == kTake) return turn.dealt < 2 ? refused(kInvalid) : take(*open, false);
    // A rate of 0 means that side cannot be bet on with the card now showing. The direction is
    // checked first, so that of() is asked only about the two real sides.
    if ((*direction != kLower && *direction != kHigher) || turn.rates().of(static_cast<int>(*direction)) == 0)
        return refused(kBadSide);
    return guessMove(*open, static_cast<int>(*direction), false);
}

// Opens a turn: takes the stake, gives the pool its share, stores a shuffled deck and records the
// first card. The caller must have made sure that the account has no open turn, since nothing here
// looks for one.
CardSlotHub::BetReply CardSlotHub::play(int64_t accountId, int currency, int room) {
    const int64_t stake = roomStake(currency, room);
    Store::Play money(m_store, accountId, currency);
    try {
        // The pool stops growing at the prize cap, so that it, and a guess's prize with it, fits
        // the client's 32-bit numbers; the share then stays with the house.
        money.stake(stake, "hi-lo stake", poolOwner(room),
                    poolShare(stake, m_store.poolBalance(poolOwner(room), currency)));
    } catch (const Store::InsufficientFunds&) {
        return refused(kNotEnoughMoney);
    }
    // Cards forced for this account come before those under id 0, which serve whichever account
    // plays next. With neither, the list is empty and nothing is forced.
    auto forced = m_forced.find(accountId);
    if (forced == m_forced.end()) forced = m_forced.find(0);
    const std::vector<int> first = forced != m_forced.end() ? forced->second : std::vector<int>{};
    // The id stays 0 until the insert below has given the row its own. The whole deck is stored,
    // undealt cards included, so later guesses go on with the same order even after a restart.
    StoredTurn stored{0, accountId, openTurn(currency, room, shuffledDeck(m_random, first)),
                      m_store.now() + kStepSeconds};
    Database::Query(
        m_store.database(),
        "INSERT INTO cardslot_turns(account_id, currency, room, stake, deck, dealt, prize, deadline, "
        "started_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, accountId)
        .bind(2, currency)
        .bind(3, room)
        .bind(4, stake)
        .bind(5, joined(stored.turn.deck))
        .bind(6, stored.turn.dealt)
        .bind(7, stored.turn.prize)
        .bind(8, stored.deadline)
        .bind(9, m_store.now())
        .run();
    // To be read before recordMove, whose insert into the moves table would change the last id.
    stored.id = m_store.database().lastInsertId();
    recordMove(stored, stake, stored.turn.shown(), stored.turn.prize, kNoDirection, false);
    money.commit();
    // Forced cards are used up only by a turn that was committed; if a write above throws, they
    // wait for the next play.
    if (forced != m_forced.end()) m_forced.erase(forced);
    const Turn& turn = stored.turn;
    return {kOk,
            betResult(turn.prize, turn.prize, turn.dealt, false, turn.rates(), money.balance(), stored.id,
                      turn.shown()),
            std::pair{currency, room}};
}

// Plays one guess, the player's or the server's. A win leaves the larger stakes riding and the
// turn open, a loss closes it, and a jackpot closes it and pays out. The wallet is touched only in
// the last case, as the stake was already taken by play.
CardSlotHub::BetReply CardSlotHub::guessMove(StoredTurn& stored, int direction, bool automatic) {
    Turn& turn = stored.turn;
    // Copied before guess is handed the turn to work on: the history and the reply to a finished
    // turn still need the amount that was at risk.
    const int64_t riding = turn.prize;
    const GuessOutcome outcome = guess(turn, direction);
    Store::Play money(m_store, stored.accountId, turn.currency);
    int64_t jackpotPaid = 0;
    if (outcome.jackpot) {
        money.pay(turn.prize, "hi-lo prize");
        jackpotPaid = money.payJackpot(poolOwner(turn.room), jackpotSeed(turn.currency, turn.room));
    }
    // A prize of 5000 with 200000 from the pool makes 205000, which is stored as paid and sent as
    // the prize, while the pool's part is also stored by itself.
    const int64_t paid = outcome.jackpot ? turn.prize + jackpotPaid : 0;
    // The empty text is the mark of an open turn, both in the table and for goesOn below.
    const char* ended = outcome.jackpot ? "jackpot" : outcome.won ? "" : "lost";
    // A turn that goes on gets a full step from now. For one that has ended the new deadline has
    // no effect, since late turns are looked for among the open ones.
    stored.deadline = m_store.now() + kStepSeconds;
    saveTurn(stored, ended, automatic, paid, jackpotPaid);
    recordMove(stored, riding, outcome.card, outcome.jackpot ? paid : turn.prize, direction, automatic);
    money.commit();
    const bool goesOn = *ended == '\0';
    return {
        kOk,
        betResult(outcome.jackpot ? paid : turn.prize, goesOn ? turn.prize : riding, turn.dealt,
                  outcome.jackpot, goesOn ? turn.rates() : Rates{}, money.balance(), stored.id, outcome.card),
        outcome.jackpot ? std::optional{std::pair{turn.currency, turn.room}} : std::nullopt};
}

// Pays the riding prize and closes the turn. It does not check how many cards are out: bet does
// that for the player, while expire may also take at the first card.
CardSlotHub::BetReply CardSlotHub::take(StoredTurn& stored, bool automatic) {
    const Turn& turn = stored.turn;
    Store::Play money(m_store, stored.accountId, turn.currency);
    money.pay(turn.prize, "hi-lo prize");
    saveTurn(stored, "taken", automatic, turn.prize, 0);
    // No card is turned, so the history gets -1 in its place.
    recordMove(stored, turn.prize, -1, turn.prize, kNoDirection, automatic);
    money.commit();
    return {kOk,
            betResult(turn.prize, turn.prize, 0, false, Rates{}, money.balance(), stored.id, std::nullopt),
            std::nullopt};
}

// ---- turns ---------------------------------------------------------------------------------------

std::optional<CardSlotHub::StoredTurn> CardSlotHub::openTurnOf(int64_t accountId) {
    Database::Query query(
        m_store.database(),
        "SELECT id, currency, room, stake, deck, dealt, prize, deadline FROM cardslot_turns "
        "WHERE account_id = ? AND ended = '' ORDER BY id DESC LIMIT 1");
    query.bind(1, accountId);
    if (!query.step()) return std::nullopt;
    StoredTurn stored;
    stored.id = query.integer(0);
    stored.accountId = accountId;
    stored.turn.currency = static_cast<int>(query.integer(1));
    stored.turn.room = static_cast<int>(query.integer(2));
    stored.turn.stake = query.integer(3);
    stored.turn.deck = deckFrom(query.text(4));
    stored.turn.dealt = static_cast<int>(query.integer(5));
    stored.turn.prize = query.integer(6);
    stored.deadline = query.integer(7);
    // A turn shows at least its first card and at most the whole deck; a row outside that range is
    // reported as a database error instead of being played on.
    if (stored.turn.dealt < 1 || stored.turn.dealt > kDeckSize)
        throw DatabaseError("a stored turn has no card");
    return stored;
}

// Writes the parts of a turn that moves change; stake, deck, currency and room stay as play stored
// them. An empty ended keeps the turn open and its end time null, and automatic tells who made the
// latest move, which bet reads to explain a closed turn.
void CardSlotHub::saveTurn(const StoredTurn& stored, const char* ended, bool automatic, int64_t paid,
                           int64_t jackpot) {
    Database::Query update(
        m_store.database(),
        "UPDATE cardslot_turns SET dealt = ?, prize = ?, deadline = ?, ended = ?, automatic = ?, "
        "paid = ?, jackpot = ?, ended_at = ? WHERE id = ?");
    update.bind(1, stored.turn.dealt)
        .bind(2, stored.turn.prize)
        .bind(3, stored.deadline)
        .bind(4, ended)
        .bind(5, automatic ? 1 : 0)
        .bind(6, paid)
        .bind(7, jackpot);
    if (*ended == '\0')
        update.bindNull(8);
    else
        update.bind(8, m_store.now());
    update.bind(9, stored.id).run();
}

// Adds one line to the account's history. It expects the turn as it is after the move, so step
// counts the card just dealt, while riding is the amount from before it.
void CardSlotHub::recordMove(const StoredTurn& stored, int64_t riding, int card, int64_t prize, int location,
                             bool automatic) {
    Database::Query(
        m_store.database(),
        "INSERT INTO cardslot_moves(turn_id, account_id, currency, at, step, bet, card, prize, location, "
        "automatic) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, stored.id)
        .bind(2, stored.accountId)
        .bind(3, stored.turn.currency)
        .bind(4, m_store.now())
        .bind(5, stored.turn.dealt)
        .bind(6, riding)
        .bind(7, card)
        .bind(8, prize)
        .bind(9, location)
        .bind(10, automatic ? 1 : 0)
        .run();
}

std::string CardSlotHub::accountInfo(int64_t accountId) {
    const auto open = openTurnOf(accountId);
    const std::string ok = "{\"responseStatus\":" + std::to_string(kOk);
    // Step 0 tells the client that there is no turn to go back to; the other fields are then left
    // out.
    if (!open) return ok + ",\"currentStep\":0}";
    const Turn& turn = open->turn;
    const Rates rates = turn.rates();
    return ok + ",\"currentStep\":" + std::to_string(turn.dealt) +
           ",\"currentTurnId\":" + std::to_string(open->id) +
           ",\"currentBetValue\":" + std::to_string(turn.prize) +
           ",\"currentRoomId\":" + std::to_string(turn.room) +
           ",\"currentBetType\":" + std::to_string(turn.currency) + ",\"betRateUp\":" + rateJson(rates.up) +
           ",\"betRateDown\":" + rateJson(rates.down) +
           ",\"currentCardData\":" + jsonString(joined(turn.dealtCards())) +
           ",\"currentAces\":" + jsonString(joined(turn.aces())) +
           ",\"remainTime\":" + std::to_string(std::max<int64_t>(0, open->deadline - m_store.now())) + "}";
}

// ---- the step's time -----------------------------------------------------------------------------

void CardSlotHub::expire(StoredTurn& stored, bool tell) {
    // Makes the move the player did not. With two cards out, or with neither side open to a bet,
    // the prize is taken. Otherwise the server guesses for the player, and if that wins the turn
    // stays open with a new deadline, so an abandoned turn can need a second expiry to close.
    const Rates rates = stored.turn.rates();
    if (stored.turn.dealt >= 2 || (rates.up == 0 && rates.down == 0)) {
        // The prize is paid and the turn is over: the client goes back to idle.
        take(stored, true);
        if (tell)
            pushToAccount(stored.accountId, minigame::kResultCardSlotAccountInfo,
                          accountInfo(stored.accountId));
        return;
    }
    const BetReply reply = guessMove(stored, automaticDirection(rates, m_random), true);
    if (tell) pushToAccount(stored.accountId, minigame::kResultCardSlotSetBet, reply.result);
    // Runs even when tell is false: a jackpot hit by the automatic guess changes the pool for its
    // other watchers too.
    poolChanged(reply);
}

// Settles the account's open turn if its deadline and the grace after it have passed. True means
// that a move was made, not that the turn is closed, so callers have to load the turn again.
bool CardSlotHub::expireIfLate(int64_t accountId, bool tell) {
    auto open = openTurnOf(accountId);
    if (!open || m_store.now() < open->deadline + kGraceSeconds) return false;
    expire(*open, tell);
    return true;
}

void CardSlotHub::sweep() {
    try {
        // The accounts are gathered first because settling them updates the very table this query
        // walks through. Each turn is then loaded and its time checked anew, so an account listed
        // twice is not settled early.
        std::vector<int64_t> late;
        Database::Query query(m_store.database(),
                              "SELECT account_id FROM cardslot_turns WHERE ended = '' AND deadline <= ?");
        // The same limit as in expireIfLate, turned round: deadline <= now - grace here, now >=
        // deadline + grace there. A turn the query finds is thus late for that test as well.
        query.bind(1, m_store.now() - kGraceSeconds);
        while (query.step())
            late.push_back(query.integer(0));
        for (int64_t accountId : late)
            expireIfLate(accountId, true);
    } catch (const std::runtime_error&) {  // tried again on the next sweep
    }
}

// Reaches each connection the account has on this hub, so a game open in two places shows the same
// move in both; with none connected nothing is sent.
void CardSlotHub::pushToAccount(int64_t accountId, const char* method, const std::string& arguments) {
    m_server.forEach(name(), [&](HubConnection& connection) {
        if (connection.accountId() == accountId) invokeClient(connection, method, arguments);
    });
}

// ---- lists ---------------------------------------------------------------------------------------

std::string CardSlotHub::topWinnerRows(int currency, int count) {
    // A failing database shows as an empty list, so the caller gets valid JSON either way.
    try {
        return topWinners(currency, count);
    } catch (const std::runtime_error&) {
        return "[]";
    }
}

std::string CardSlotHub::accountHistoryRows(int64_t accountId, int currency, int count) {
    try {
        return moves(accountId, currency, count);
    } catch (const std::runtime_error&) {
        return "[]";
    }
}

std::string CardSlotHub::topWinners(int currency, int count) {
    // Open and lost turns have paid 0 and drop out. Equal amounts are listed with the newer turn
    // first.
    Database::Query query(
        m_store.database(),
        "SELECT id, account_id, ended_at, paid FROM cardslot_turns WHERE currency = ? AND paid > 0 "
        "ORDER BY paid DESC, id DESC LIMIT ?");
    query.bind(1, currency).bind(2, count);
    std::string rows;
    while (query.step())
        rows += std::string(rows.empty() ? "" : ",") + "{\"TurnID\":" + std::to_string(query.integer(0)) +
                ",\"UserFullName\":" + jsonString(displayName(query.integer(1))) +
                ",\"CreatedTime\":" + jsonString(isoTime(query.integer(2))) +
                ",\"PrizeValue\":" + std::to_string(query.integer(3)) + "}";
    return "[" + rows + "]";
}

std::string CardSlotHub::moves(int64_t accountId, int currency, int count) {
    // Newest move first, one row per move rather than per turn: a play, two guesses and a take
    // give four rows with the same TurnID.
    Database::Query query(m_store.database(),
                          "SELECT turn_id, at, bet, card, prize, step, location FROM cardslot_moves "
                          "WHERE account_id = ? AND currency = ? ORDER BY id DESC LIMIT ?");
    query.bind(1, accountId).bind(2, currency).bind(3, count);
    std::string rows;
    while (query.step())
        rows += std::string(rows.empty() ? "" : ",") + "{\"TurnID\":" + std::to_string(query.integer(0)) +
                ",\"CreatedTime\":" + jsonString(isoTime(query.integer(1))) +
                ",\"BetValue\":" + std::to_string(query.integer(2)) +
                ",\"CardID\":" + std::to_string(query.integer(3)) +
                ",\"PrizeValue\":" + std::to_string(query.integer(4)) +
                ",\"Step\":" + std::to_string(query.integer(5)) +
                ",\"LocationID\":" + std::to_string(query.integer(6)) + "}";
    return "[" + rows + "]";
}

// ---- development ---------------------------------------------------------------------------------

std::optional<HttpReply> CardSlotHub::development(const std::string& action, const HttpRequest& request) {
    static const char* kBadRequest = "Dữ liệu không hợp lệ.";
    // Stays 0 when no account is named, which for "cards" is the entry open to any account and for
    // "expire" is refused.
    int64_t accountId = 0;
    if (request.hasParam("account")) {
        const auto account = m_store.accountByName(credential::lowerName(request.param("account")));
        if (!account) return HttpReply::text(404, "Không có tài khoản này.");
        accountId = account->id;
    }
    if (action == "cards") {
        const auto cards = parseCards(request.param("cards"));
        if (!cards) return HttpReply::text(400, kBadRequest);
        // Replaces cards set earlier for the same account and not yet used. They apply from the
        // next play on; a turn already open keeps its stored deck.
        m_forced[accountId] = *cards;
        return HttpReply::json("{\"ok\":true,\"cards\":" + std::to_string(cards->size()) + "}");
    }
    if (action == "expire") {
        if (accountId == 0) return HttpReply::text(400, kBadRequest);
        try {
            auto open = openTurnOf(accountId);
            // Goes straight to expire, past the deadline check, and tells the client as the sweep
            // would. Without an open turn it still succeeds, with "expired" false.
            if (open) expire(*open, true);
            return HttpReply::json(std::string("{\"ok\":true,\"expired\":") + (open ? "true" : "false") +
                                   "}");
        } catch (const std::runtime_error&) {
            return HttpReply::text(500, "Lỗi hệ thống");
        }
    }
    return std::nullopt;
}

}  // namespace devserver
