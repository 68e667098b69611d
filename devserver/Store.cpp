/*
 * Keeps accounts, sessions, wallets, spins, gift codes, cards, chat and captchas in one SQLite
 * database. Coins move through transfer(), which changes wallet balances and writes a ledger row;
 * it opens no transaction itself, so the methods above it open one and commit when their whole
 * step is done. Wallets are found by kind, owner and currency and are created on first use, while
 * wallet id 0 stands for the world outside the store. Time comes from now(), which can be frozen
 * or shifted, so expiries and gift days follow that clock. seedOnce() fills a new database a
 * single time, and the house money it brings in is what later pays prizes and pool seeds.
 */
#include "devserver/Store.h"

// Contents
//   1. Helpers (random, hashes, time)
//   2. Schema and seed
//   3. Accounts and sessions
//   4. Wallets, ledger and spins
//   5. Gift codes and cards
//   6. Histories, chat, captchas

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <stdexcept>

#include "devserver/Json.h"
#include "engine/base/Diagnostics.h"
#include "net/Encoding.h"

namespace devserver {

// ---- 1. Helpers ----------------------------------------------------------------------------------

std::string randomHex(size_t bytes) {
    // Two digits come out per byte, so 24 bytes make a text of 48 characters. A failing generator
    // throws instead of handing out predictable bytes.
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        // The high half of the byte goes first: 0xAF becomes "af".
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // The digest is 32 bytes, so the text is 64 lower-case digits whatever the input's length.
    // Stored session and card keys depend on this exact form.
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

int64_t unixNow() {
    return static_cast<int64_t>(std::time(nullptr));
}

std::string isoTime(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    // The time is broken down as UTC and the text carries no zone mark: 0 gives
    // 1970-01-01T00:00:00.
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

// ---- 2. Schema and seed --------------------------------------------------------------------------

namespace {

// Runs each time a store is opened, which IF NOT EXISTS makes harmless. It also means that a
// column added here does not reach a table that already exists. Several methods lean on the
// constraints: wallet() on UNIQUE(kind, owner, currency), the upserts on their primary keys, and
// transfer() on the balance check as a last barrier. In the ledger a NULL wallet is the outside
// world.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
    id INTEGER PRIMARY KEY, user_name TEXT NOT NULL, lowered_name TEXT NOT NULL UNIQUE,
    full_name TEXT NOT NULL DEFAULT '', verifier TEXT NOT NULL, email TEXT NOT NULL DEFAULT '',
    facebook_id TEXT UNIQUE, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
    token_hash TEXT PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id), expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS wallets(
    id INTEGER PRIMARY KEY, kind TEXT NOT NULL, owner INTEGER NOT NULL, currency INTEGER NOT NULL,
    balance INTEGER NOT NULL DEFAULT 0 CHECK(balance >= 0), UNIQUE(kind, owner, currency));
CREATE TABLE IF NOT EXISTS ledger(
    id INTEGER PRIMARY KEY, at INTEGER NOT NULL, from_wallet INTEGER, to_wallet INTEGER,
    currency INTEGER NOT NULL, amount INTEGER NOT NULL CHECK(amount > 0), reason TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS gift_codes(code TEXT PRIMARY KEY, amount INTEGER NOT NULL CHECK(amount > 0));
CREATE TABLE IF NOT EXISTS gift_redemptions(
    code TEXT NOT NULL, account_id INTEGER NOT NULL, at INTEGER NOT NULL, PRIMARY KEY(code, account_id));
CREATE TABLE IF NOT EXISTS cards(
    card_hash TEXT PRIMARY KEY, card_type TEXT NOT NULL, amount INTEGER NOT NULL, used_by INTEGER);
CREATE TABLE IF NOT EXISTS spins(
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, room INTEGER NOT NULL, at INTEGER NOT NULL,
    bet INTEGER NOT NULL, prize INTEGER NOT NULL, refund INTEGER NOT NULL, description TEXT NOT NULL,
    grid TEXT NOT NULL, free INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS spins_by_account ON spins(account_id, id);
CREATE TABLE IF NOT EXISTS jackpot_wins(
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, room INTEGER NOT NULL, at INTEGER NOT NULL,
    prize INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS room_states(
    account_id INTEGER NOT NULL, room INTEGER NOT NULL, free_spins INTEGER NOT NULL, lines TEXT NOT NULL,
    bet_per_line INTEGER NOT NULL, bonus_prize INTEGER NOT NULL, PRIMARY KEY(account_id, room));
CREATE TABLE IF NOT EXISTS chat_messages(
    id INTEGER PRIMARY KEY, grp TEXT NOT NULL, account_id INTEGER NOT NULL, name TEXT NOT NULL,
    content TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS captchas(token TEXT PRIMARY KEY, code TEXT NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS daily_gifts(account_id INTEGER PRIMARY KEY REFERENCES accounts(id), day INTEGER NOT NULL);
)sql";

// The owner number of the house wallets, one per currency. It is not a wallet id: transfer() reads
// id 0 as the outside world, so the house has to be passed as wallet("house", kHouse, currency).
constexpr int64_t kHouse = 0;

// Texts carried by LimitExceeded. The figure is written out by hand and does not follow kMaxAmount
// when that changes.
const char* kAmountTooLarge = "Số tiền vượt quá mức cho phép (tối đa 10.000.000.000.000).";
const char* kWalletFull = "Số dư đã đạt mức tối đa, không thể cộng thêm.";

std::string cardKey(const std::string& type, const std::string& serial, const std::string& pin) {
    // The line breaks keep the parts apart, so "ab" with "c" does not hash like "a" with "bc".
    // seedOnce() and redeemCard() both build their key here; another order or separator would make
    // the cards already stored impossible to find.
    return sha256Hex(type + "\n" + serial + "\n" + pin);
}

}  // namespace

Store::Store(const std::string& path) : m_db(path) {
    m_db.exec(kSchema);
}

bool Store::seeded() {
    return setting("seeded") == "1";
}

std::string Store::setting(const std::string& key) {
    Database::Query query(m_db, "SELECT value FROM settings WHERE key = ?");
    query.bind(1, key);
    // A missing key and a stored empty text look the same to the caller.
    return query.step() ? query.text(0) : std::string();
}

void Store::setSetting(const std::string& key, const std::string& value) {
    // Inserts the key or overwrites its value, so a setting can be written again without deleting
    // it first.
    Database::Query(
        m_db,
        "INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
}

void Store::seedOnce(const std::string& seedJson) {
    if (seeded()) return;
    auto seed = parseJson(seedJson);
    if (!seed || !seed->IsObject()) throw std::runtime_error("the seed file is not a JSON object");
    // One transaction spans the whole seed. An exception on the way leaves before commit(), and
    // the "seeded" mark is written inside it as well, so a failed seed can be run again from the
    // start.
    Database::Transaction transaction(m_db);
    // The float has to come first, because the pool seeds below are taken from the house wallet
    // and transfer() throws InsufficientFunds when it holds too little. The same amount is brought
    // in for both currencies.
    const int64_t houseFloat = intMember(*seed, "houseFloat").value_or(0);
    if (houseFloat > 0) transfer(0, wallet("house", kHouse, kBit), kBit, houseFloat, "house float");
    if (houseFloat > 0) transfer(0, wallet("house", kHouse, kBac), kBac, houseFloat, "house float");
    if (const auto seeds = seed->FindMember("jackpotSeeds");
        seeds != seed->MemberEnd() && seeds->value.IsArray()) {
        int room = 1;
        for (const auto& value : seeds->value.GetArray()) {
            // Rooms are numbered by position from 1 and there are at most three. The first value
            // that is not an integer ends the list: [500000, "x", 700000] seeds room 1 alone.
            if (room > 3 || !value.IsInt64()) break;
            // Kept as a setting besides being paid in, because settleSpin() needs the amount again
            // to refill the pool after a jackpot.
            setSetting("poolSeed" + std::to_string(room), std::to_string(value.GetInt64()));
            transfer(wallet("house", kHouse, kBit), wallet("pool", room, kBit), kBit, value.GetInt64(),
                     "pool seed");
            ++room;
        }
    }
    if (const auto accounts = seed->FindMember("accounts");
        accounts != seed->MemberEnd() && accounts->value.IsArray()) {
        for (const auto& entry : accounts->value.GetArray()) {
            const auto name = textMember(entry, "userName");
            const auto password = textMember(entry, "password");
            if (!name || !password) continue;
            // The seed file holds the demo password; only its MD5 verifier reaches the database.
            const std::string verifier = md5(*password);
            // createAccount() is used here rather than registerAccount(), so a seeded account gets
            // the balances of its own entry and no welcome gift.
            const auto id = createAccount(*name, verifier, textMember(entry, "fullName").value_or(""),
                                          textMember(entry, "email").value_or(""),
                                          textMember(entry, "facebookId").value_or(""));
            // The name is already taken, perhaps by an earlier entry. Skipping here keeps the
            // second entry's coins from being paid to anyone.
            if (!id) continue;
            if (const auto bit = intMember(entry, "bit"); bit && *bit > 0)
                transfer(0, wallet("player", *id, kBit), kBit, *bit, "seed");
            if (const auto bac = intMember(entry, "bac"); bac && *bac > 0)
                transfer(0, wallet("player", *id, kBac), kBac, *bac, "seed");
        }
    }
    for (const char* gift : {"welcomeGift", "dailyGift"}) {
        // An absent gift is stored as 0, which transfer() later treats as nothing to pay. A value
        // out of range stops the seeding, unlike a gift code or card without a positive amount,
        // which is passed over.
        const int64_t amount = intMember(*seed, gift).value_or(0);
        if (amount < 0 || amount > kMaxAmount)
            throw LimitExceeded(std::string("the seed's ") + gift + " is out of range");
        setSetting(gift, std::to_string(amount));
    }
    if (const auto codes = seed->FindMember("giftCodes");
        codes != seed->MemberEnd() && codes->value.IsArray()) {
        for (const auto& entry : codes->value.GetArray()) {
            const auto code = textMember(entry, "code");
            const auto amount = intMember(entry, "amount");
            if (!code || !amount || *amount <= 0) continue;
            if (*amount > kMaxAmount)
                throw LimitExceeded("the seed's gift code " + *code + " is worth too much");
            // A code listed twice keeps the amount of its first entry, since the second insert is
            // ignored. The cards below behave the same way.
            Database::Query(m_db, "INSERT OR IGNORE INTO gift_codes(code, amount) VALUES(?, ?)")
                .bind(1, *code)
                .bind(2, *amount)
                .run();
        }
    }
    if (const auto cards = seed->FindMember("cards"); cards != seed->MemberEnd() && cards->value.IsArray()) {
        for (const auto& entry : cards->value.GetArray()) {
            const auto type = textMember(entry, "type");
            const auto serial = textMember(entry, "serial");
            const auto pin = textMember(entry, "pin");
            const auto amount = intMember(entry, "amount");
            if (!type || !serial || !pin || !amount || *amount <= 0) continue;
            if (*amount > kMaxAmount)
                throw LimitExceeded("the seed's card " + *serial + " is worth too much");
            // Only a hash of the card: the PIN is a secret of its buyer.
            Database::Query(m_db, "INSERT OR IGNORE INTO cards(card_hash, card_type, amount) VALUES(?, ?, ?)")
                .bind(1, cardKey(*type, *serial, *pin))
                .bind(2, *type)
                .bind(3, *amount)
                .run();
        }
    }
    if (const auto facebook = seed->FindMember("facebook"); facebook != seed->MemberEnd()) {
        setSetting("facebookId", textMember(facebook->value, "id").value_or(""));
        // The access token is kept only as a hash, so a later comparison has to hash the offered
        // token with sha256Hex() too.
        setSetting("facebookTokenHash", sha256Hex(textMember(facebook->value, "accessToken").value_or("")));
        setSetting("facebookName", textMember(facebook->value, "name").value_or(""));
    }
    if (const auto notices = seed->FindMember("notices");
        notices != seed->MemberEnd() && notices->value.IsArray()) {
        // The notices are stored as finished JSON text. A size above 1 means that an entry already
        // follows the opening bracket, so a comma is due. Missing members become empty strings,
        // and jsonString() does the quoting.
        std::string list = "[";
        for (const auto& entry : notices->value.GetArray()) {
            if (list.size() > 1) list += ",";
            list += "{\"content\":" + jsonString(textMember(entry, "content").value_or("")) +
                    ",\"url\":" + jsonString(textMember(entry, "url").value_or("")) + "}";
        }
        setSetting("notices", list + "]");
    }
    setSetting("seeded", "1");
    transaction.commit();
}

// ---- 3. Accounts and sessions --------------------------------------------------------------------

std::optional<Account> Store::accountWhere(const char* sql, const std::string& key, int64_t id) {
    // The statement must select the columns in the order read below and hold exactly one
    // placeholder. An empty key means a lookup by id, so callers that search by text have to turn
    // away an empty text first; otherwise it would become a search for id 0.
    Database::Query query(m_db, sql);
    if (key.empty())
        query.bind(1, id);
    else
        query.bind(1, key);
    if (!query.step()) return std::nullopt;
    Account account;
    account.id = query.integer(0);
    account.userName = query.text(1);
    account.loweredName = query.text(2);
    account.fullName = query.text(3);
    account.verifier = query.text(4);
    account.email = query.text(5);
    return account;
}

// The column order is the one accountWhere() reads by index, so the two must change together. The
// space at the end matters, because the callers join their WHERE directly to this literal.
#define VANTOR_ACCOUNT_COLUMNS "SELECT id, user_name, lowered_name, full_name, verifier, email FROM accounts "

std::optional<Account> Store::accountByName(const std::string& loweredName) {
    // The name must arrive in lower case already, since the comparison is exact. Stopping at an
    // empty name keeps accountWhere() from taking it as a lookup by id.
    if (loweredName.empty()) return std::nullopt;
    return accountWhere(VANTOR_ACCOUNT_COLUMNS "WHERE lowered_name = ?", loweredName, 0);
}

std::optional<Account> Store::accountById(int64_t id) {
    return accountWhere(VANTOR_ACCOUNT_COLUMNS "WHERE id = ?", "", id);
}

std::optional<Account> Store::accountByFacebook(const std::string& facebookId) {
    // Accounts without a Facebook id hold NULL and match no text. An empty id would send
    // accountWhere() down its id branch, so it ends here.
    if (facebookId.empty()) return std::nullopt;
    return accountWhere(VANTOR_ACCOUNT_COLUMNS "WHERE facebook_id = ?", facebookId, 0);
}

std::optional<int64_t> Store::createAccount(const std::string& userName, const std::string& verifier,
                                            const std::string& fullName, const std::string& email,
                                            const std::string& facebookId) {
    // Only the letters A to Z are lowered: "Bob" and "BOB" both become "bob" and count as the same
    // name. Bytes of accented UTF-8 letters lie outside that range and stay as they are, so names
    // that differ in the case of such letters remain distinct.
    std::string lowered = userName;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A taken name is an expected answer and gives nullopt before anything is written. A Facebook
    // id that is already in use is not looked up here; the UNIQUE constraint refuses it at the
    // insert.
    if (accountByName(lowered)) return std::nullopt;
    Database::Query insert(
        m_db,
        "INSERT INTO accounts(user_name, lowered_name, full_name, verifier, email, facebook_id, "
        "created) VALUES(?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, userName).bind(2, lowered).bind(3, fullName).bind(4, verifier).bind(5, email);
    // NULL rather than an empty text, because UNIQUE lets many rows hold NULL but just one hold
    // ''. With '' the second account without Facebook would be refused.
    if (facebookId.empty())
        insert.bindNull(6);
    else
        insert.bind(6, facebookId);
    insert.bind(7, now()).run();
    // Read the id before the wallets are created: their inserts change what the database reports
    // as the last id.
    const int64_t id = m_db.lastInsertId();
    wallet("player", id, kBit);
    wallet("player", id, kBac);
    return id;
}

void Store::setFullName(int64_t accountId, const std::string& fullName) {
    Database::Query(m_db, "UPDATE accounts SET full_name = ? WHERE id = ?")
        .bind(1, fullName)
        .bind(2, accountId)
        .run();
}

void Store::setVerifier(int64_t accountId, const std::string& verifier) {
    // The value is stored as given, so the caller has to pass the finished verifier, as seedOnce()
    // does with md5(), and not the password.
    Database::Query(m_db, "UPDATE accounts SET verifier = ? WHERE id = ?")
        .bind(1, verifier)
        .bind(2, accountId)
        .run();
}

void Store::setEmail(int64_t accountId, const std::string& email) {
    Database::Query(m_db, "UPDATE accounts SET email = ? WHERE id = ?")
        .bind(1, email)
        .bind(2, accountId)
        .run();
}

std::string Store::createSession(int64_t accountId) {
    // The token is 48 hex digits and leaves the store just this once. The table holds its hash, so
    // a lost token cannot be read back and a new session is needed. Earlier sessions of the
    // account stay valid beside it.
    const std::string token = randomHex(24);
    Database::Query(m_db, "INSERT INTO sessions(token_hash, account_id, expires) VALUES(?, ?, ?)")
        .bind(1, sha256Hex(token))
        .bind(2, accountId)
        .bind(3, now() + kSessionSeconds)
        .run();
    return token;
}

std::optional<int64_t> Store::sessionAccount(const std::string& token) {
    if (token.empty()) return std::nullopt;
    // The offered token is hashed and looked up by that hash. A session ends at the very second in
    // its expires column, because the comparison is strict, and using it does not prolong it.
    Database::Query query(m_db, "SELECT account_id FROM sessions WHERE token_hash = ? AND expires > ?");
    query.bind(1, sha256Hex(token)).bind(2, now());
    if (!query.step()) return std::nullopt;
    return query.integer(0);
}

// ---- 4. Wallets, ledger and spins ----------------------------------------------------------------

int64_t Store::wallet(const std::string& kind, int64_t owner, int currency) {
    // Creates the wallet with balance 0 if it is not there yet; the UNIQUE constraint turns a
    // repeat into no change. The id is then selected, because an ignored insert yields none. As
    // this may write, callers that go on to move coins open their transaction first.
    Database::Query(m_db, "INSERT OR IGNORE INTO wallets(kind, owner, currency) VALUES(?, ?, ?)")
        .bind(1, kind)
        .bind(2, owner)
        .bind(3, currency)
        .run();
    Database::Query query(m_db, "SELECT id FROM wallets WHERE kind = ? AND owner = ? AND currency = ?");
    query.bind(1, kind).bind(2, owner).bind(3, currency);
    if (!query.step()) throw DatabaseError("wallet missing");
    return query.integer(0);
}

int64_t Store::walletBalance(int64_t walletId) {
    // An unknown id reads as 0, the same as an empty wallet.
    Database::Query query(m_db, "SELECT balance FROM wallets WHERE id = ?");
    query.bind(1, walletId);
    return query.step() ? query.integer(0) : 0;
}

void Store::transfer(int64_t fromWallet, int64_t toWallet, int currency, int64_t amount,
                     const std::string& reason) {
    // Zero and negative amounts change nothing and leave no ledger row, which lets callers pass a
    // prize of 0 without testing it. For the rest, id 0 on either side means outside the store.
    // The currency argument goes only into the ledger, so both wallets must already belong to that
    // currency. The caller holds the transaction that keeps the updates and the row together.
    if (amount <= 0) return;
    // Checked before SQLite adds: past 2^63 it would store the sum as a REAL, and every later SUM
    // over the wallets would fail.
    if (fromWallet == 0) {
        if (amount > kMaxAmount) throw LimitExceeded(kAmountTooLarge);
        // Only coins from outside raise the total, so moves between wallets skip this check. The
        // sum covers all wallets of all currencies. Subtracting the amount from the limit, instead
        // of adding it to the sum, keeps the comparison itself from overflowing.
        Database::Query held(m_db, "SELECT COALESCE(SUM(balance), 0) FROM wallets");
        if (held.step() && held.integer(0) > kMaxHoldings - amount) throw LimitExceeded(kWalletFull);
    }
    // The same form for a single wallet: with a limit of 100, a balance of 70 and an amount of 40,
    // 70 > 60 and the transfer is refused. A move between wallets is bounded by this alone and not
    // by kMaxAmount, so a jackpot may exceed that figure.
    if (toWallet != 0 && walletBalance(toWallet) > kMaxBalance - amount) throw LimitExceeded(kWalletFull);
    if (fromWallet != 0) {
        // The CHECK constraint refuses a negative balance; this tells the caller why.
        if (walletBalance(fromWallet) < amount) throw InsufficientFunds();
        Database::Query(m_db, "UPDATE wallets SET balance = balance - ? WHERE id = ?")
            .bind(1, amount)
            .bind(2, fromWallet)
            .run();
    }
    if (toWallet != 0)
        Database::Query(m_db, "UPDATE wallets SET balance = balance + ? WHERE id = ?")
            .bind(1, amount)
            .bind(2, toWallet)
            .run();
    Database::Query insert(
        m_db,
        "INSERT INTO ledger(at, from_wallet, to_wallet, currency, amount, reason) VALUES(?, ?, ?, ?, ?, ?)");
    insert.bind(1, now());
    // Id 0 is written as NULL, the mark by which totals() recognises coins that entered or left
    // the store.
    if (fromWallet)
        insert.bind(2, fromWallet);
    else
        insert.bindNull(2);
    if (toWallet)
        insert.bind(3, toWallet);
    else
        insert.bindNull(3);
    insert.bind(4, currency).bind(5, amount).bind(6, reason).run();
}

int64_t Store::balance(int64_t accountId, int currency) {
    // Reads without creating: an account that has no wallet in this currency has 0.
    Database::Query query(m_db,
                          "SELECT balance FROM wallets WHERE kind = 'player' AND owner = ? AND currency = ?");
    query.bind(1, accountId).bind(2, currency);
    return query.step() ? query.integer(0) : 0;
}

void Store::bringIn(int64_t accountId, int currency, int64_t amount, const std::string& reason) {
    // The transaction holds the creation of the wallet, the credit and its ledger row together. A
    // LimitExceeded from transfer() passes to the caller before the commit.
    Database::Transaction transaction(m_db);
    transfer(0, wallet("player", accountId, currency), currency, amount, reason);
    transaction.commit();
}

int64_t Store::now() const {
    // The offset is added to a frozen time as well: frozen at 1000 with an offset of 500 gives
    // 1500. New code that stores or compares times should ask here and not unixNow(), or it would
    // disagree with the rows already written.
    return (m_frozenAt ? *m_frozenAt : unixNow()) + m_clockOffset;
}

namespace {

// A gift setting that is missing or not a whole number gives nothing.
int64_t giftAmount(Store& store, const char* key) {
    const std::string text = store.setting(key);
    int64_t amount = 0;
    // The number has to fill the whole text: from_chars would read 500 out of "500x", but the end
    // pointer then stops short and the result is 0. A number too large for 64 bits sets the error,
    // and a negative one is raised to 0 below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return std::max<int64_t>(0, amount);
}

}  // namespace

std::optional<int64_t> Store::registerAccount(const std::string& userName, const std::string& verifier,
                                              const std::string& fullName, const std::string& email,
                                              const std::string& facebookId) {
    // Account, wallets and welcome gift are committed together. If the gift is refused with
    // LimitExceeded, the exception leaves before the commit and the registration fails as a whole.
    // A gift of 0 is no obstacle, as transfer() then does nothing.
    Database::Transaction transaction(m_db);
    const auto id = createAccount(userName, verifier, fullName, email, facebookId);
    if (!id) return id;
    transfer(0, wallet("player", *id, kBit), kBit, giftAmount(*this, "welcomeGift"), "welcome gift");
    transaction.commit();
    return id;
}

int64_t Store::claimDailyGift(int64_t accountId) {
    Database::Transaction transaction(m_db);
    Database::Query created(m_db, "SELECT created FROM accounts WHERE id = ?");
    created.bind(1, accountId);
    if (!created.step()) return 0;
    // Day 0 is the day of the creation, which the welcome gift (or the seed) already covers.
    const int64_t day = (now() - created.integer(0)) / kGiftDaySeconds;
    Database::Query last(m_db, "SELECT day FROM daily_gifts WHERE account_id = ?");
    last.bind(1, accountId);
    // No row counts as day 0, so the first gift comes on day 1. Missed days are not made up: with
    // day 2 stored and day 5 reached, one gift is paid and 5 is stored. A clock set back gives a
    // smaller day and therefore nothing.
    if (day <= (last.step() ? last.integer(0) : 0)) return 0;
    Database::Query(
        m_db,
        "INSERT INTO daily_gifts(account_id, day) VALUES(?, ?) ON CONFLICT(account_id) DO UPDATE SET "
        "day = excluded.day")
        .bind(1, accountId)
        .bind(2, day)
        .run();
    // The day is already marked at this point, inside the open transaction. The catch below
    // returns without committing, so the mark does not stay and the gift can be claimed again. An
    // amount of 0 is committed and uses up the day.
    const int64_t amount = giftAmount(*this, "dailyGift");
    try {
        transfer(0, wallet("player", accountId, kBit), kBit, amount, "daily gift");
    } catch (const LimitExceeded&) {
        return 0;  // a full wallet logs in all the same, without the gift (and may have it later)
    }
    transaction.commit();
    return amount;
}

int64_t Store::pool(int room) {
    // The room number is the pool's owner number. A missing pool reads as 0 and is not created.
    Database::Query query(m_db,
                          "SELECT balance FROM wallets WHERE kind = 'pool' AND owner = ? AND currency = ?");
    query.bind(1, room).bind(2, kBit);
    return query.step() ? query.integer(0) : 0;
}

int64_t Store::poolBalance(int64_t poolOwner, int currency) {
    // The general form of pool(): owner 1 in kBit is the same wallet as the pool of room 1. Room
    // numbers and other pool owners share one range per currency, so a new owner needs a number of
    // its own.
    Database::Query query(m_db,
                          "SELECT balance FROM wallets WHERE kind = 'pool' AND owner = ? AND currency = ?");
    query.bind(1, poolOwner).bind(2, currency);
    return query.step() ? query.integer(0) : 0;
}

void Store::seedPool(int64_t poolOwner, int currency, int64_t seed) {
    Database::Transaction transaction(m_db);
    const int64_t pool = wallet("pool", poolOwner, currency);
    // Tops the pool up and never lowers it. For a seed of 500, a pool holding 300 receives 200
    // from the house and one holding 700 is left alone, so repeating the call does no harm. A
    // house that holds too little makes transfer() throw.
    const int64_t missing = seed - walletBalance(pool);
    if (missing > 0) transfer(wallet("house", kHouse, currency), pool, currency, missing, "pool seed");
    transaction.commit();
}

// Opens a transaction that stays open as long as the object holds it, so that several stakes and
// payments count as one step. C++ initialises members in the order the class declares them, so
// m_transaction has to be declared before m_player for a wallet created here to fall inside the
// transaction.
Store::Play::Play(Store& store, int64_t accountId, int currency)
    : m_store(store),
      m_transaction(store.m_db),
      m_currency(currency),
      m_player(store.wallet("player", accountId, currency)) {}

int64_t Store::Play::balance() {
    // Read from the database each time, so it already includes the stakes and payments made
    // through this object but not yet committed.
    return m_store.walletBalance(m_player);
}

void Store::Play::stake(int64_t amount, const std::string& reason, int64_t poolOwner, int64_t poolShare) {
    if (amount <= 0) return;
    // The full amount is tested before it is split. Otherwise the pool could receive its share and
    // the house part fail afterwards.
    if (balance() < amount) throw InsufficientFunds();
    // Owner 0 means a game without a pool. The clamp keeps the share between nothing and the
    // stake: of 1000 with a share of 20, 20 go to the pool and 980 to the house; a share of 1500
    // is cut to 1000, and the house transfer of 0 then does nothing.
    const int64_t share = poolOwner != 0 ? std::clamp<int64_t>(poolShare, 0, amount) : 0;
    if (share > 0)
        m_store.transfer(m_player, m_store.wallet("pool", poolOwner, m_currency), m_currency, share,
                         reason + " to pool");
    m_store.transfer(m_player, m_store.wallet("house", kHouse, m_currency), m_currency, amount - share,
                     reason);
}

void Store::Play::pay(int64_t amount, const std::string& reason) {
    // Prizes come out of the house wallet, so an InsufficientFunds thrown here speaks of the house
    // and not of the player.
    m_store.transfer(m_store.wallet("house", kHouse, m_currency), m_player, m_currency, amount, reason);
}

int64_t Store::Play::payJackpot(int64_t poolOwner, int64_t seed) {
    const int64_t pool = m_store.wallet("pool", poolOwner, m_currency);
    // The balance is read before the transfer empties the pool, as it is both the amount to move
    // and the return value. An empty pool pays 0 and is still refilled with the seed from the
    // house.
    const int64_t paid = m_store.walletBalance(pool);
    m_store.transfer(pool, m_player, m_currency, paid, "jackpot");
    m_store.transfer(m_store.wallet("house", kHouse, m_currency), pool, m_currency, seed, "pool seed");
    return paid;
}

RoomState Store::roomState(int64_t accountId, int room) {
    Database::Query query(m_db,
                          "SELECT free_spins, lines, bet_per_line, bonus_prize FROM room_states WHERE "
                          "account_id = ? AND room = ?");
    query.bind(1, accountId).bind(2, room);
    // An account that has no row for this room gets the state as RoomState initialises it.
    RoomState state;
    if (query.step()) {
        state.freeSpins = static_cast<int>(query.integer(0));
        state.lines = query.text(1);
        state.betPerLine = query.integer(2);
        state.bonusPrize = query.integer(3);
    }
    return state;
}

namespace {

void saveRoomState(Database& db, int64_t accountId, int room, const RoomState& state) {
    // Writes the whole row, not just what changed. Callers therefore start from roomState() and
    // alter single fields, or they would wipe the rest.
    Database::Query(
        db,
        "INSERT INTO room_states(account_id, room, free_spins, lines, bet_per_line, bonus_prize) "
        "VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(account_id, room) DO UPDATE SET free_spins = "
        "excluded.free_spins, "
        "lines = excluded.lines, bet_per_line = excluded.bet_per_line, bonus_prize = excluded.bonus_prize")
        .bind(1, accountId)
        .bind(2, room)
        .bind(3, state.freeSpins)
        .bind(4, state.lines)
        .bind(5, state.betPerLine)
        .bind(6, state.bonusPrize)
        .run();
}

}  // namespace

bool Store::finishBonus(int64_t accountId, int room) {
    RoomState state = roomState(accountId, room);
    // The prize itself was paid in settleSpin(); the state just remembers that a bonus is still
    // open. Clearing it moves no coins, and a second call finds 0 and returns false.
    if (state.bonusPrize == 0) return false;
    state.bonusPrize = 0;
    saveRoomState(m_db, accountId, room, state);
    return true;
}

SpinResult Store::settleSpin(const SpinSettlement& spin) {
    // From here to the commit the stake, prizes, jackpot, room state and history row belong
    // together. An exception from a transfer ends the method before the commit, so no part of the
    // spin is recorded.
    Database::Transaction transaction(m_db);
    const int64_t player = wallet("player", spin.accountId, kBit);
    const int64_t house = wallet("house", kHouse, kBit);
    const int64_t poolWallet = wallet("pool", spin.room, kBit);
    RoomState state = roomState(spin.accountId, spin.room);
    // The stake is the bet times the number of lines: 20 lines at 100 cost 2000. A free spin costs
    // nothing and so adds nothing to the pool.
    const int64_t stake = spin.freeSpin ? 0 : spin.betPerLine * static_cast<int64_t>(spin.lines.size());
    if (stake > 0) {
        if (walletBalance(player) < stake) throw InsufficientFunds();
        // The share is rounded down and the house takes the rest, so both parts always add up to
        // the stake. At a share of 15 per mille, a stake of 100 gives 100 * 15 / 1000 = 1 to the
        // pool and 99 to the house.
        const int64_t share = stake * kPoolSharePerMille / 1000;
        transfer(player, poolWallet, kBit, share, "stake to pool");
        transfer(player, house, kBit, stake - share, "stake");
    }
    const SpinOutcome& outcome = spin.outcome;
    // Line and bonus prizes are paid in one transfer after the stake has come in, so the house can
    // use that stake to pay them. A spin without prizes passes 0 and leaves no ledger row.
    transfer(house, player, kBit, outcome.linePrize + outcome.bonusPrize, "prize");
    SpinResult result;
    if (outcome.jackpot) {
        // Read after the stake was split, so the winner also gets the share this spin has just put
        // in.
        result.jackpotPaid = walletBalance(poolWallet);
        transfer(poolWallet, player, kBit, result.jackpotPaid, "jackpot");
        VANTOR_NO_BOGUS_RESTRICT_BEGIN
        const int64_t seed = std::stoll("0" + setting("poolSeed" + std::to_string(spin.room)));
        VANTOR_NO_BOGUS_RESTRICT_END
        transfer(house, poolWallet, kBit, seed, "pool seed");
        Database::Query(m_db, "INSERT INTO jackpot_wins(account_id, room, at, prize) VALUES(?, ?, ?, ?)")
            .bind(1, spin.accountId)
            .bind(2, spin.room)
            .bind(3, now())
            .bind(4, result.jackpotPaid)
            .run();
    }
    // The spin being settled is taken off before new ones are added. With 3 left and 5 awarded the
    // state goes to 2 and then to 7.
    if (spin.freeSpin && state.freeSpins > 0) --state.freeSpins;
    if (outcome.freeSpinsAwarded > 0) {
        // Lines and bet are fixed when a series starts. Free spins won while others are left join
        // that series and keep its lines and bet, even if this spin was played with different
        // ones.
        if (state.freeSpins == 0) {
            state.lines = SlotMachine::joinLines(spin.lines);
            state.betPerLine = spin.betPerLine;
        }
        state.freeSpins += outcome.freeSpinsAwarded;
    }
    // The prize is already in the player's wallet; it is noted here until finishBonus() clears it.
    // A spin without a bonus leaves an earlier note in place.
    if (outcome.bonusMultiplier > 0) state.bonusPrize = outcome.bonusPrize;
    saveRoomState(m_db, spin.accountId, spin.room, state);
    const int64_t prize = outcome.linePrize + outcome.bonusPrize + result.jackpotPaid;
    // A line that only shows a trigger pays nothing and is no "Payline".
    std::string description = outcome.jackpot ? "Jackpot" : outcome.linePrize > 0 ? "Payline" : "";
    // "FreeSpin" fills in only when nothing better applies, so a free spin with a line prize is
    // still a "Payline". A paid spin that wins just a bonus or free spins keeps an empty text.
    // bigWins() searches for the exact word "Jackpot".
    if (spin.freeSpin && description.empty()) description = "FreeSpin";
    // The cells are joined without a separator, so 1, 2, 3 become "123". The text can be split
    // again only as long as each symbol has a single digit.
    std::string grid;
    for (int cell : outcome.grid)
        grid += std::to_string(cell);
    // The bet is 0 for a free spin, the prize includes the jackpot, and the refund is always
    // written as 0.
    Database::Query(m_db,
                    "INSERT INTO spins(account_id, room, at, bet, prize, refund, description, grid, free) "
                    "VALUES(?, ?, ?, ?, ?, 0, ?, ?, ?)")
        .bind(1, spin.accountId)
        .bind(2, spin.room)
        .bind(3, now())
        .bind(4, stake)
        .bind(5, prize)
        .bind(6, description)
        .bind(7, grid)
        .bind(8, spin.freeSpin ? 1 : 0)
        .run();
    transaction.commit();
    // Read back after the commit, so the result shows the balances with the stake, prizes and pool
    // seed already settled.
    result.balance = walletBalance(player);
    result.pool = walletBalance(poolWallet);
    result.state = state;
    return result;
}

Totals Store::totals() {
    // Moves between wallets cancel out, so the holdings should equal what came in from outside
    // less what went out. With 1000 brought in and 300 of it moved to a pool, both figures are
    // 1000. Currencies are added together on both sides.
    Totals totals;
    {
        // SQLite counts a true comparison as 1, so SUM(balance < 0) is the number of negative
        // wallets. COALESCE is needed because a SUM over no rows is NULL.
        Database::Query query(m_db,
                              "SELECT COALESCE(SUM(balance), 0), COALESCE(SUM(balance < 0), 0) FROM wallets");
        if (query.step()) {
            totals.holdings = query.integer(0);
            totals.negativeWallets = query.integer(1);
        }
    }
    // A NULL sender adds the amount and a NULL receiver subtracts it, matching how transfer()
    // writes wallet id 0. Rows with two wallets contribute nothing.
    Database::Query query(m_db,
                          "SELECT COALESCE(SUM(CASE WHEN from_wallet IS NULL THEN amount ELSE 0 END), 0) - "
                          "COALESCE(SUM(CASE WHEN to_wallet IS NULL THEN amount ELSE 0 END), 0) FROM ledger");
    if (query.step()) totals.broughtIn = query.integer(0);
    return totals;
}

// ---- 5. Gift codes and cards ---------------------------------------------------------------------

int64_t Store::redeemGiftCode(int64_t accountId, const std::string& code, std::string& reason) {
    // The reason is set only when 0 is returned for a refusal. Amounts in the table are positive
    // by constraint, so a successful redemption never returns 0.
    Database::Transaction transaction(m_db);
    Database::Query find(m_db, "SELECT amount FROM gift_codes WHERE code = ?");
    find.bind(1, code);
    if (!find.step()) {
        reason = "Mã GiftCode không tồn tại.";
        return 0;
    }
    const int64_t amount = find.integer(0);
    // A code works once per account, and other accounts may still use it. The primary key over
    // code and account enforces the same rule in the table.
    Database::Query used(m_db, "SELECT 1 FROM gift_redemptions WHERE code = ? AND account_id = ?");
    used.bind(1, code).bind(2, accountId);
    if (used.step()) {
        reason = "Bạn đã sử dụng mã GiftCode này rồi.";
        return 0;
    }
    Database::Query(m_db, "INSERT INTO gift_redemptions(code, account_id, at) VALUES(?, ?, ?)")
        .bind(1, code)
        .bind(2, accountId)
        .bind(3, now())
        .run();
    // The redemption is already noted but not yet committed. If the wallet is full, transfer()
    // throws before the commit, so the code is not used up.
    transfer(0, wallet("player", accountId, kBit), kBit, amount, "gift code");
    transaction.commit();
    return amount;
}

int64_t Store::redeemCard(int64_t accountId, const std::string& cardType, const std::string& serial,
                          const std::string& pin, std::string& reason) {
    Database::Transaction transaction(m_db);
    Database::Query find(m_db, "SELECT amount, used_by FROM cards WHERE card_hash = ?");
    // Type, serial and PIN are looked up as one hash, so a mistake in any of them gives the same
    // answer, and the message cannot say which was wrong.
    find.bind(1, cardKey(cardType, serial, pin));
    if (!find.step()) {
        reason = "Thẻ không hợp lệ. Vui lòng kiểm tra lại serial và mã thẻ.";
        return 0;
    }
    // used_by is NULL until the card is redeemed. Unlike a gift code, a card works once in total,
    // whichever account uses it.
    if (!find.isNull(1)) {
        reason = "Thẻ đã được sử dụng.";
        return 0;
    }
    const int64_t amount = find.integer(0);
    // Marking the card and crediting the wallet share the transaction. A transfer that throws ends
    // the method before the commit, and the card stays unused.
    Database::Query(m_db, "UPDATE cards SET used_by = ? WHERE card_hash = ?")
        .bind(1, accountId)
        .bind(2, cardKey(cardType, serial, pin))
        .run();
    transfer(0, wallet("player", accountId, kBit), kBit, amount, "card top-up");
    transaction.commit();
    return amount;
}

// ---- 6. Histories, chat, captchas ----------------------------------------------------------------

#undef VANTOR_ACCOUNT_COLUMNS

std::vector<SpinRecord> Store::spinHistory(int64_t accountId, int limit) {
    // Newest first by id, which does not depend on the clock and is the order the spins_by_account
    // index provides. SQLite takes a negative limit as no limit, so callers should pass a positive
    // one.
    Database::Query query(m_db,
                          "SELECT at, room, bet, prize, refund, description FROM spins WHERE account_id = ? "
                          "ORDER BY id DESC LIMIT ?");
    query.bind(1, accountId).bind(2, limit);
    std::vector<SpinRecord> records;
    while (query.step()) {
        SpinRecord record;
        record.createdAt = isoTime(query.integer(0));
        // The bet type reported to the caller is the room number.
        record.betType = static_cast<int>(query.integer(1));
        record.totalBet = query.integer(2);
        record.prize = query.integer(3);
        record.refund = query.integer(4);
        record.description = query.text(5);
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

// Rows of (time, room, name, prize), as both prize lists select them.
std::vector<JackpotRecord> jackpotRecords(Database::Query& query) {
    // The columns are read by position, so a query passed in has to select exactly this order and
    // these types.
    std::vector<JackpotRecord> records;
    while (query.step())
        records.push_back(
            {isoTime(query.integer(0)), static_cast<int>(query.integer(1)), query.text(2), query.integer(3)});
    return records;
}

}  // namespace

std::vector<JackpotRecord> Store::jackpotHistory(int limit) {
    // The inner join leaves out a win whose account does not exist. This list shows the user name,
    // while bigWins() prefers the full name.
    Database::Query query(m_db,
                          "SELECT j.at, j.room, a.user_name, j.prize FROM jackpot_wins j JOIN accounts a ON "
                          "a.id = j.account_id "
                          "ORDER BY j.id DESC LIMIT ?");
    query.bind(1, limit);
    return jackpotRecords(query);
}

std::vector<JackpotRecord> Store::bigWins(int limit) {
    // A spin qualifies with a jackpot of any size or with a prize from 100 * 100 = 10000 in room
    // 1, 100000 in room 2 and 1000000 in other rooms. The name falls back to the user name when
    // the full name is empty.
    Database::Query query(
        m_db,
        "SELECT s.at, s.room, CASE WHEN a.full_name = '' THEN a.user_name ELSE a.full_name END, s.prize "
        "FROM spins s JOIN accounts a ON a.id = s.account_id "
        "WHERE s.description = 'Jackpot' OR s.prize >= 100 * CASE s.room WHEN 1 THEN 100 WHEN 2 THEN 1000 "
        "ELSE 10000 END ORDER BY s.id DESC LIMIT ?");
    query.bind(1, limit);
    return jackpotRecords(query);
}

void Store::addChat(const std::string& group, const ChatRecord& message) {
    // The name is stored with the message, so a later setFullName() does not change older lines.
    // The time is the store's own and not taken from the message.
    Database::Query(m_db,
                    "INSERT INTO chat_messages(grp, account_id, name, content, at) VALUES(?, ?, ?, ?, ?)")
        .bind(1, group)
        .bind(2, message.accountId)
        .bind(3, message.name)
        .bind(4, message.content)
        .bind(5, now())
        .run();
}

std::vector<ChatRecord> Store::lastChat(const std::string& group, int limit) {
    // The inner query picks the newest rows and the outer one turns them back to reading order: of
    // ids 1 to 5 with a limit of 3 it picks 5, 4, 3 and returns 3, 4, 5.
    Database::Query query(
        m_db,
        "SELECT name, content, account_id FROM (SELECT id, name, content, account_id FROM chat_messages "
        "WHERE grp = ? ORDER BY id DESC LIMIT ?) ORDER BY id");
    query.bind(1, group).bind(2, limit);
    std::vector<ChatRecord> records;
    while (query.step())
        records.push_back({query.text(0), query.text(1), query.integer(2)});
    return records;
}

std::string Store::createCaptcha(const std::string& code) {
    const std::string token = randomHex(16);
    // Expired captchas are cleared whenever a new one is made, so those nobody answered do not
    // pile up and no separate clean-up is needed.
    Database::Query(m_db, "DELETE FROM captchas WHERE expires <= ?").bind(1, now()).run();
    Database::Query(m_db, "INSERT INTO captchas(token, code, expires) VALUES(?, ?, ?)")
        .bind(1, token)
        .bind(2, code)
        .bind(3, now() + kCaptchaSeconds)
        .run();
    return token;
}

bool Store::consumeCaptcha(const std::string& token, const std::string& code) {
    // The code has to be fetched before the row is deleted. An unknown or expired token gives
    // nullopt and so fails below.
    const auto expected = captchaCode(token);
    // Used once, right or wrong: a guess costs the captcha.
    Database::Query(m_db, "DELETE FROM captchas WHERE token = ?").bind(1, token).run();
    // The comparison is exact, including upper and lower case, and an empty answer never passes.
    return expected && !code.empty() && *expected == code;
}

std::optional<std::string> Store::captchaCode(const std::string& token) {
    // Looking up the code does not use the captcha up. From the second in its expires column on it
    // counts as gone, even if its row has not been cleared yet.
    Database::Query query(m_db, "SELECT code FROM captchas WHERE token = ? AND expires > ?");
    query.bind(1, token).bind(2, now());
    if (!query.step()) return std::nullopt;
    return query.text(0);
}

}  // namespace devserver
