// The dev server's state in SQLite: accounts, sessions, wallets and their ledger, gift codes,
// scratch cards, spins, jackpots, chat messages and captchas. Every money movement is a ledger row
// between two wallets inside one transaction; only top-ups, gift codes, the welcome and daily gifts
// and development credits bring money in from outside, so the sum of all wallets equals what came
// in (see totals()). Amounts and balances are bounded (kMaxAmount, kMaxBalance, kMaxHoldings) so
// that no sum SQLite computes leaves 64-bit integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devserver/Database.h"
#include "devserver/SlotMachine.h"

namespace devserver {

inline constexpr int kBit = 1;  // the slot's currency, "KNB" on screen
inline constexpr int kBac = 2;

struct Account {
    int64_t id = 0;
    std::string userName;  // as registered
    std::string loweredName;
    std::string fullName;  // display name; empty until chosen
    std::string verifier;  // MD5 hex of the password; the password itself is never kept
    std::string email;
};

struct SpinRecord {
    std::string createdAt;  // 2016-07-21T18:05:33 (UTC)
    int betType = 0;        // 1 to 3: the paid room
    int64_t totalBet = 0;
    int64_t prize = 0;
    int64_t refund = 0;
    std::string description;  // "Payline", "", or the special outcome
};

struct JackpotRecord {
    std::string createdAt;
    int room = 0;
    std::string userName;
    int64_t prize = 0;
};

struct ChatRecord {
    std::string name;
    std::string content;
    int64_t accountId = 0;
};

// The free-spin series and bonus of an account in one room, kept across connections.
struct RoomState {
    int freeSpins = 0;
    std::string lines;  // lines text of the series
    int64_t betPerLine = 0;
    int64_t bonusPrize = 0;  // 0: no bonus waiting for FinishBonusGame
};

// A spin to settle: the stake (0 in a free spin) and what the outcome pays.
struct SpinSettlement {
    int64_t accountId = 0;
    int room = 0;  // 1 to 3
    int64_t betPerLine = 0;
    std::vector<int> lines;
    bool freeSpin = false;
    SpinOutcome outcome;
};

struct SpinResult {
    int64_t balance = 0;
    int64_t jackpotPaid = 0;
    int64_t pool = 0;  // the room's pool after the spin
    RoomState state;
};

struct Totals {
    int64_t holdings = 0;   // every wallet: players, house and pools
    int64_t broughtIn = 0;  // ledger rows from outside, less rows to outside
    int64_t negativeWallets = 0;
};

class Store {
public:
    // Shares of a stake: this many per thousand feed the room's jackpot pool, the rest goes to the house.
    static constexpr int64_t kPoolSharePerMille = 10;
    static constexpr int kSessionSeconds = 7 * 24 * 3600;
    static constexpr int kCaptchaSeconds = 300;
    static constexpr int64_t kGiftDaySeconds = 24 * 3600;
    // The most one movement from outside may bring, the most a wallet may hold, and the most all
    // wallets together may hold.
    static constexpr int64_t kMaxAmount = 10'000'000'000'000;
    static constexpr int64_t kMaxBalance = 1'000'000'000'000'000;
    static constexpr int64_t kMaxHoldings = 1'000'000'000'000'000'000;

    explicit Store(const std::string& path);

    Database& database() { return m_db; }

    // Seeds the state from the seed file's text the first time the data folder is used.
    void seedOnce(const std::string& seedJson);
    bool seeded();

    std::string setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

    // ---- accounts and sessions
    std::optional<Account> accountByName(const std::string& loweredName);
    std::optional<Account> accountById(int64_t id);
    std::optional<Account> accountByFacebook(const std::string& facebookId);
    // Creates the account and its wallets; none when the lowered name is taken.
    std::optional<int64_t> createAccount(const std::string& userName, const std::string& verifier,
                                         const std::string& fullName, const std::string& email,
                                         const std::string& facebookId = "");
    // A new player's account: createAccount and the seed's welcome gift, in one transaction.
    std::optional<int64_t> registerAccount(const std::string& userName, const std::string& verifier,
                                           const std::string& fullName, const std::string& email,
                                           const std::string& facebookId = "");
    void setFullName(int64_t accountId, const std::string& fullName);
    void setVerifier(int64_t accountId, const std::string& verifier);
    void setEmail(int64_t accountId, const std::string& email);
    // A fresh random session token; only its hash is stored.
    std::string createSession(int64_t accountId);
    std::optional<int64_t> sessionAccount(const std::string& token);

    // The store's clock: the system's, moved on by advanceClock (development only); sessions,
    // captchas and gift days all read it.
    int64_t now() const;
    void advanceClock(int64_t seconds) { m_clockOffset += seconds; }
    // From here on the clock shows this Unix time, moved on by advanceClock only (pictures of
    // dated lists alike on every run).
    void freezeClock(int64_t unixSeconds) { m_frozenAt = unixSeconds; }
    bool clockFrozen() const { return m_frozenAt.has_value(); }

    // ---- money
    int64_t balance(int64_t accountId, int currency);
    // The seed's daily gift in Bit, at the first login of each later day of an account (its days
    // run 24 h from its creation; registerAccount brings the welcome gift).
    // The daily gift credited now, or 0 when this day's was credited already (or none is set).
    int64_t claimDailyGift(int64_t accountId);
    // From outside into an account (top-up, gift code, development credit).
    void bringIn(int64_t accountId, int currency, int64_t amount, const std::string& reason);
    int64_t pool(int room);
    // Settles one spin in one transaction; throws InsufficientFunds when the stake is not there.
    SpinResult settleSpin(const SpinSettlement& spin);
    Totals totals();

    // ---- mini games
    // One play of a mini game: its money moves in one transaction (each a ledger row), committed by
    // commit(); a Play that ends without it (a refused stake, an exception) moves nothing. Stakes go
    // to the house, a share of them to a jackpot pool; prizes come from the house, a jackpot is the
    // pool's whole value, after which the house puts the pool's seed back in. Each mini game keeps
    // its own rounds and turns in tables of its own (see database()).
    class Play {
    public:
        Play(Store& store, int64_t accountId, int currency);
        int64_t balance();
        // Throws InsufficientFunds (nothing moved) when the player does not hold `amount`.
        void stake(int64_t amount, const std::string& reason, int64_t poolOwner = 0, int64_t poolShare = 0);
        void pay(int64_t amount, const std::string& reason);
        // Pays the pool's whole value and reseeds it with `seed` from the house; returns what was paid.
        int64_t payJackpot(int64_t poolOwner, int64_t seed);
        void commit() { m_transaction.commit(); }

    private:
        Store& m_store;
        Database::Transaction m_transaction;
        int m_currency;
        int64_t m_player;
    };
    // A jackpot pool of a mini game, by its owner number (the game's choice; the slot's rooms use 1
    // to 3, so a mini game uses its game id times 100 plus its room) and currency.
    int64_t poolBalance(int64_t poolOwner, int currency);
    // Fills an empty pool to `seed` from the house (at start; a pool that holds money is left alone).
    void seedPool(int64_t poolOwner, int currency, int64_t seed);

    // ---- gift codes and cards: the amount credited, or 0 with the refusal reason
    int64_t redeemGiftCode(int64_t accountId, const std::string& code, std::string& reason);
    int64_t redeemCard(int64_t accountId, const std::string& cardType, const std::string& serial,
                       const std::string& pin, std::string& reason);

    // ---- rooms
    RoomState roomState(int64_t accountId, int room);
    // Clears the bonus waiting in a room; returns false when none was waiting.
    bool finishBonus(int64_t accountId, int room);

    // ---- histories
    std::vector<SpinRecord> spinHistory(int64_t accountId, int limit);
    std::vector<JackpotRecord> jackpotHistory(int limit);
    // Jackpots and super wins, newest first, for the hall of fame.
    std::vector<JackpotRecord> bigWins(int limit);

    // ---- chat
    void addChat(const std::string& group, const ChatRecord& message);
    std::vector<ChatRecord> lastChat(const std::string& group, int limit);

    // ---- captchas: single use, expiring
    std::string createCaptcha(const std::string& code);
    bool consumeCaptcha(const std::string& token, const std::string& code);
    std::optional<std::string> captchaCode(const std::string& token);

    struct InsufficientFunds : std::runtime_error {
        InsufficientFunds() : std::runtime_error("insufficient funds") {}
    };
    // A movement that would pass one of the bounds above; what() is the player's text.
    struct LimitExceeded : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

private:
    int64_t wallet(const std::string& kind, int64_t owner, int currency);
    int64_t walletBalance(int64_t walletId);
    // from or to 0: outside. Throws when the source would go below zero.
    void transfer(int64_t fromWallet, int64_t toWallet, int currency, int64_t amount,
                  const std::string& reason);
    std::optional<Account> accountWhere(const char* sql, const std::string& key, int64_t id);

    Database m_db;
    int64_t m_clockOffset = 0;
    std::optional<int64_t> m_frozenAt;
};

// Random bytes as lower-case hex, from the system's random source.
std::string randomHex(size_t bytes);
std::string sha256Hex(const std::string& text);
int64_t unixNow();
std::string isoTime(int64_t unixSeconds);

}  // namespace devserver
