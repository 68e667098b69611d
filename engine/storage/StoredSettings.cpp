#include "engine/storage/StoredSettings.h"

// Contents
//   1. SQLite helpers (statements, pragmas)
//   2. The device key file; a damaged database
//   3. Opening and closing
//   4. Typed values
//   5. Secrets

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/SettingsPages.h"

namespace engine {

struct StoredSettings::Stored {
    enum class Kind { Integer, Text, Other } kind = Kind::Other;
    int64_t integer = 0;
    std::string text;
};

struct StoredSettings::Queued {
    std::string key;
    std::optional<Stored> value;  // empty: removed
};

namespace {

// ---- 1. SQLite helpers -------------------------------------------------------------------------

// Another process writing the same folder holds its lock for milliseconds; five seconds means it
// is stuck, and the write is reported as failed rather than freezing the frame loop for longer.
constexpr int kBusyTimeoutMs = 5000;

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        log("StoredSettings: cannot prepare \"%s\": %s", sql, sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Runs a statement that may return one row of text (PRAGMA answers); returns that text.
// Switches the database to the write-ahead journal and tells whether it took. A second process
// opening the same new database at the same moment gets "database is locked" at once, without the
// busy handler waiting (SQLite does not wait there, to avoid a deadlock between the two), so a
// locked answer is tried again for as long as the busy time-out.
bool switchToWriteAheadJournal(sqlite3* db) {
    constexpr int kRetryMs = 5;
    for (int waited = 0;; waited += kRetryMs) {
        Statement statement = prepare(db, "PRAGMA journal_mode=WAL");
        int rc = statement ? sqlite3_step(statement.get()) : SQLITE_ERROR;
        if (rc == SQLITE_ROW) {
            const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            return mode != nullptr && std::strcmp(mode, "wal") == 0;
        }
        rc &= 0xff;  // the primary code of an extended one
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= kBusyTimeoutMs) {
            log("StoredSettings: \"PRAGMA journal_mode=WAL\" failed: %s", sqlite3_errmsg(db));
            return false;
        }
        statement.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
}

std::optional<std::string> execute(sqlite3* db, const char* sql) {
    Statement statement = prepare(db, sql);
    if (!statement) return std::nullopt;
    std::string answer;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (answer.empty() && sqlite3_column_type(statement.get(), 0) != SQLITE_NULL) {
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        }
    }
    if (rc != SQLITE_DONE) {
        log("StoredSettings: \"%s\" failed: %s", sql, sqlite3_errmsg(db));
        return std::nullopt;
    }
    return answer;
}

// ---- 2. The device key file --------------------------------------------------------------------

bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAll(int fd, const unsigned char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Writes a fresh key under a temporary name and links it into place, so that a second process
// creating the key at the same moment never sees a half-written file: one link wins, and both
// then read the winner's key.
bool createKeyFile(const std::string& folder, const std::string& path) {
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());  // left behind by a crash of an earlier process with our pid
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log("StoredSettings: cannot create the device key %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key;
    randombytes_buf(key.data(), key.size());
    bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    sodium_memzero(key.data(), key.size());
    ::close(fd);
    bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    if (!linked)
        log("StoredSettings: cannot write the device key %s: %s", path.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
    syncFolder(folder);
    return linked;
}

bool loadKeyFile(const std::string& path, std::array<unsigned char, crypto_secretbox_KEYBYTES>& key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        log("StoredSettings: cannot read the device key %s: %s; secrets are neither stored nor read",
            path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat status {};
    bool loaded = false;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != static_cast<off_t>(key.size())) {
        log("StoredSettings: the device key %s is not a file of %zu bytes; secrets are neither stored nor "
            "read until it is deleted (which loses the secrets stored under it)",
            path.c_str(), key.size());
    } else {
        if ((status.st_mode & 0077) != 0) {
            log("StoredSettings: the device key %s was readable by others; now owner-only", path.c_str());
            ::fchmod(fd, 0600);
        }
        size_t have = 0;
        while (have < key.size()) {
            ssize_t got = ::read(fd, key.data() + have, key.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        loaded = have == key.size();
        if (!loaded)
            log("StoredSettings: cannot read the device key %s: %s", path.c_str(), std::strerror(errno));
    }
    ::close(fd);
    return loaded;
}

// SQLite creates a database 0644 (less the umask) and gives its journals the database's mode. So
// the database is made here, owner-only whatever the umask, before SQLite opens it; a database or
// journal left readable by others (by an earlier build) is made owner-only. A file that cannot be
// checked is left to SQLite, which reports what is wrong with it.
void keepOwnerOnly(const std::string& databasePath) {
    int fd = ::open(databasePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (::fchmod(fd, 0600) != 0)
            log("StoredSettings: cannot make %s owner-only: %s", databasePath.c_str(), std::strerror(errno));
        ::close(fd);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = databasePath + suffix;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0077) != 0) {
            log("StoredSettings: %s was readable by others; now owner-only", path.c_str());
            ::fchmod(fd, status.st_mode & 0700);
        }
        ::close(fd);
    }
}

// A damaged database: found, moved aside, what still reads of it copied.

// Why the database at the path cannot serve (SQLite's words), or empty when it can, or when what is
// wrong is not the file itself (busy, no permission: reported by the open that follows).
std::string damageOf(const std::string& databasePath) {
    sqlite3* db = nullptr;
    std::string damage;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (answer == nullptr || std::strcmp(answer, "ok") != 0) damage = answer ? answer : "no answer";
        } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
            damage = sqlite3_errmsg(db);
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return damage;
}

// "settings.db.damaged-20261225-134501", with "-2" and so on after it when that name is taken.
std::string asideName(const std::string& databasePath) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = databasePath + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; ::access(name.c_str(), F_OK) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Moves the database and its journals to the aside name; false (errno set) when the database
// itself could not be moved.
bool moveAside(const std::string& databasePath, const std::string& aside) {
    if (::rename(databasePath.c_str(), aside.c_str()) != 0) return false;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string journal = databasePath + suffix;
        if (::rename(journal.c_str(), (aside + suffix).c_str()) != 0 && errno != ENOENT)
            ::unlink(journal.c_str());
    }
    return true;
}

// Copies into `into` every row of the damaged database that still reads: first what SQLite reads
// of it (its journal included), in key order until the first row it cannot; then the rows still
// whole on its pages (SettingsPages.h) for the keys not found so. Returns how many rows `into`
// holds. Secrets come across as stored, under the same device key.
int salvageRows(const std::string& aside, sqlite3* into) {
    sqlite3* from = nullptr;
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* replace = nullptr;
    sqlite3_stmt* add = nullptr;
    if (sqlite3_prepare_v2(into, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1, &replace,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(into, "INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)", -1, &add,
                           nullptr) != SQLITE_OK ||
        sqlite3_exec(into, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_finalize(replace);
        sqlite3_finalize(add);
        return 0;
    }
    if (sqlite3_open_v2(aside.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(from, "SELECT key, value FROM settings", -1, &rows, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            if (sqlite3_column_type(rows, 0) != SQLITE_TEXT) continue;
            sqlite3_bind_value(replace, 1, sqlite3_column_value(rows, 0));
            sqlite3_bind_value(replace, 2, sqlite3_column_value(rows, 1));
            sqlite3_step(replace);
            sqlite3_reset(replace);
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(from);
    std::ifstream file(aside, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (const storage::PageRow& row : storage::rowsOnLeafPages(bytes)) {
        bindText(add, 1, row.key);
        if (row.isInteger) {
            sqlite3_bind_int64(add, 2, row.integer);
        } else {
            bindText(add, 2, row.text);
        }
        sqlite3_step(add);
        sqlite3_reset(add);
    }
    sqlite3_finalize(replace);
    sqlite3_finalize(add);
    int copied = 0;
    if (sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(into, "ROLLBACK", nullptr, nullptr, nullptr);
    } else if (sqlite3_stmt* count = nullptr;
               sqlite3_prepare_v2(into, "SELECT count(*) FROM settings", -1, &count, nullptr) == SQLITE_OK) {
        if (sqlite3_step(count) == SQLITE_ROW) copied = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    // Reading made an index of the journal and maybe an empty journal; only what the damaged file
    // came with stays beside it.
    ::unlink((aside + "-shm").c_str());
    struct stat journal {};
    if (::stat((aside + "-wal").c_str(), &journal) == 0 && journal.st_size == 0)
        ::unlink((aside + "-wal").c_str());
    return copied;
}

// A whole decimal number, nothing before or after it (section 4 reads integers stored as text).
template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// ---- 3. Opening and closing --------------------------------------------------------------------

StoredSettings& StoredSettings::instance() {
    static StoredSettings settings;
    return settings;
}

StoredSettings::StoredSettings() = default;

StoredSettings::~StoredSettings() {
    close();
}

bool StoredSettings::open(const std::string& dataDir) {
    namespace fs = std::filesystem;
    drainQueue(true);
    std::lock_guard lock(m_mutex);
    closeConnection();
    if (dataDir.empty()) {
        log("StoredSettings: no data folder given; settings stay in memory");
        return false;
    }
    std::error_code error;
    const bool existed = fs::exists(dataDir, error);
    fs::create_directories(dataDir, error);
    if (error || !fs::is_directory(dataDir, error)) {
        log("StoredSettings: cannot create the data folder %s (%s); settings stay in memory", dataDir.c_str(),
            error ? error.message().c_str() : "not a folder");
        return false;
    }
    // A folder we create holds the device key: nobody else needs to list it.
    if (!existed) fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace, error);

    const std::string path = (fs::path(dataDir) / kDatabaseFile).string();
    keepOwnerOnly(path);
    // A database that cannot serve (cut short, overwritten, another kind of file) would leave every
    // later launch in memory: it goes aside, what still reads of it comes into a fresh one.
    std::string damage = damageOf(path);
    std::replace(damage.begin(), damage.end(), '\n', ' ');  // the log line stays one line
    std::string aside;
    if (!damage.empty()) {
        aside = asideName(path);
        if (!moveAside(path, aside)) {
            log("StoredSettings: %s is damaged (%s) and cannot be moved aside: %s; settings stay in memory",
                path.c_str(), damage.c_str(), std::strerror(errno));
            return false;
        }
        keepOwnerOnly(path);
    }
    if (!openConnection(path)) {
        log("StoredSettings: cannot open %s; settings stay in memory", path.c_str());
        return false;
    }
    if (!damage.empty()) {
        const int recovered = salvageRows(aside, m_db);
        log("StoredSettings: %s was damaged (%s): moved aside as %s; a fresh one holds the %d settings "
            "that still read",
            path.c_str(), damage.c_str(), fs::path(aside).filename().c_str(), recovered);
    }
    m_dataDir = dataDir;
    return true;
}

void StoredSettings::close() {
    drainQueue(true);
    std::lock_guard lock(m_mutex);
    closeConnection();
}

void StoredSettings::setWritingBehind(bool on) {
    if (!on) {
        drainQueue(true);
        return;
    }
    std::lock_guard writer(m_writerMutex);
    std::lock_guard lock(m_mutex);
    if (m_writer.joinable() || m_db == nullptr || m_dataDir.empty()) return;
    {
        std::lock_guard queue(m_queueMutex);
        m_writingBehind = true;
    }
    m_writer = std::thread([this] { writeBehindLoop(); });
}

void StoredSettings::drainQueue(bool stop) {
    std::lock_guard writer(m_writerMutex);
    {
        std::unique_lock queue(m_queueMutex);
        if (stop) m_writingBehind = false;
        m_queueChanged.notify_all();
        m_queueChanged.wait(queue, [this] { return m_queue.empty(); });
    }
    if (stop && m_writer.joinable()) m_writer.join();
}

void StoredSettings::writeBehindLoop() {
    for (;;) {
        std::vector<Queued> batch;
        {
            std::unique_lock queue(m_queueMutex);
            m_queueChanged.wait(queue, [this] { return !m_writingBehind || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping, with nothing left
            m_committing = m_queue.size();
            batch.assign(m_queue.begin(), m_queue.end());
        }
        {
            std::lock_guard lock(m_mutex);
            // One transaction: the batch is on disk whole or not at all, with one sync.
            bool written = execute(m_db, "BEGIN IMMEDIATE").has_value();
            for (const Queued& write : batch)
                written = written && writeNow(write.key, write.value);
            written = written && execute(m_db, "COMMIT").has_value();
            if (!written) {
                execute(m_db, "ROLLBACK");
                log("StoredSettings: %zu queued writes were not committed", batch.size());
            }
        }
        std::lock_guard queue(m_queueMutex);
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(m_committing));
        m_committing = 0;
        m_queueChanged.notify_all();
    }
}

bool StoredSettings::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_db != nullptr && !m_dataDir.empty();
}

bool StoredSettings::flush() {
    drainQueue(false);
    std::lock_guard lock(m_mutex);
    if (m_db == nullptr || m_dataDir.empty()) return true;
    // PASSIVE never waits for another process's readers; a checkpoint it cannot finish is finished
    // by a later one, and durability does not depend on it.
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        log("StoredSettings: checkpoint failed: %s", sqlite3_errmsg(m_db));
        return false;
    }
    // The journal and key files were created in the folder; make their names durable too.
    return syncFolder(m_dataDir);
}

bool StoredSettings::openConnection(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        log("StoredSettings: %s", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const bool inMemory = path == ":memory:";
    bool ready = true;
    if (!inMemory) {
        if (!switchToWriteAheadJournal(db)) {
            log("StoredSettings: %s does not take a write-ahead journal", path.c_str());
            ready = false;
        }
    }
    // FULL syncs the journal at every commit, so a set that returned survives a power cut. Deleted
    // values are overwritten, so a secret once written in the clear does not linger in free pages.
    ready =
        ready && execute(db, "PRAGMA synchronous=FULL") && execute(db, "PRAGMA secure_delete=ON") &&
        execute(db,
                "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
    if (!ready) {
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    return true;
}

void StoredSettings::closeConnection() {
    if (m_db != nullptr) sqlite3_close(m_db);  // the last connection folds the journal into the file
    m_db = nullptr;
    m_dataDir.clear();
    if (m_deviceKey) sodium_memzero(m_deviceKey->data(), m_deviceKey->size());
    m_deviceKey.reset();
    m_deviceKeyTried = false;
}

sqlite3* StoredSettings::database() {
    if (m_db == nullptr) openConnection(":memory:");
    return m_db;
}

// ---- 4. Typed values ---------------------------------------------------------------------------

std::optional<StoredSettings::Stored> StoredSettings::read(std::string_view key) {
    sqlite3* db = database();
    if (db == nullptr) return std::nullopt;
    Statement statement = prepare(db, "SELECT value FROM settings WHERE key = ?1");
    if (!statement) return std::nullopt;
    bindText(statement.get(), 1, key);
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        log("StoredSettings: cannot read \"%.*s\": %s", static_cast<int>(key.size()), key.data(),
            sqlite3_errmsg(db));
        return std::nullopt;
    }
    Stored stored;
    switch (sqlite3_column_type(statement.get(), 0)) {
        case SQLITE_INTEGER:
            stored.kind = Stored::Kind::Integer;
            stored.integer = sqlite3_column_int64(statement.get(), 0);
            break;
        case SQLITE_TEXT:
            stored.kind = Stored::Kind::Text;
            stored.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                               static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0)));
            break;
        default:
            break;
    }
    return stored;
}

bool StoredSettings::writeInteger(std::string_view key, int64_t value) {
    sqlite3* db = database();
    if (db == nullptr) return false;
    Statement statement = prepare(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    if (!statement) return false;
    bindText(statement.get(), 1, key);
    sqlite3_bind_int64(statement.get(), 2, value);
    if (sqlite3_step(statement.get()) == SQLITE_DONE) return true;
    log("StoredSettings: cannot write \"%.*s\": %s", static_cast<int>(key.size()), key.data(),
        sqlite3_errmsg(db));
    return false;
}

bool StoredSettings::writeText(std::string_view key, std::string_view value) {
    sqlite3* db = database();
    if (db == nullptr) return false;
    Statement statement = prepare(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    if (!statement) return false;
    bindText(statement.get(), 1, key);
    bindText(statement.get(), 2, value);
    if (sqlite3_step(statement.get()) == SQLITE_DONE) return true;
    log("StoredSettings: cannot write \"%.*s\": %s", static_cast<int>(key.size()), key.data(),
        sqlite3_errmsg(db));
    return false;
}

bool StoredSettings::eraseKey(std::string_view key) {
    sqlite3* db = database();
    if (db == nullptr) return false;
    Statement statement = prepare(db, "DELETE FROM settings WHERE key = ?1");
    if (!statement) return false;
    bindText(statement.get(), 1, key);
    if (sqlite3_step(statement.get()) == SQLITE_DONE) return true;
    log("StoredSettings: cannot remove \"%.*s\": %s", static_cast<int>(key.size()), key.data(),
        sqlite3_errmsg(db));
    return false;
}

bool StoredSettings::getBool(std::string_view key, bool defaultValue) {
    auto stored = lookup(key);
    if (!stored) return defaultValue;
    if (stored->kind == Stored::Kind::Integer) return stored->integer != 0;
    if (stored->kind == Stored::Kind::Text) {
        if (stored->text == "1" || stored->text == "true") return true;
        if (stored->text == "0" || stored->text == "false") return false;
    }
    return defaultValue;
}

int StoredSettings::getInt(std::string_view key, int defaultValue) {
    auto stored = lookup(key);
    if (!stored) return defaultValue;
    if (stored->kind == Stored::Kind::Integer) {
        bool fits = stored->integer >= std::numeric_limits<int>::min() &&
                    stored->integer <= std::numeric_limits<int>::max();
        return fits ? static_cast<int>(stored->integer) : defaultValue;
    }
    if (stored->kind == Stored::Kind::Text) return parseWhole<int>(stored->text).value_or(defaultValue);
    return defaultValue;
}

std::string StoredSettings::getString(std::string_view key, std::string_view defaultValue) {
    auto stored = lookup(key);
    if (!stored) return std::string(defaultValue);
    if (stored->kind == Stored::Kind::Integer) return std::to_string(stored->integer);
    if (stored->kind == Stored::Kind::Text) return std::move(stored->text);
    return std::string(defaultValue);
}

std::optional<StoredSettings::Stored> StoredSettings::lookup(std::string_view key) {
    {
        std::lock_guard queue(m_queueMutex);
        for (auto queued = m_queue.rbegin(); queued != m_queue.rend(); ++queued) {
            if (queued->key == key) return queued->value;
        }
    }
    std::lock_guard lock(m_mutex);
    return read(key);
}

bool StoredSettings::writeNow(std::string_view key, const std::optional<Stored>& value) {
    if (!value) return eraseKey(key);
    if (value->kind == Stored::Kind::Integer) return writeInteger(key, value->integer);
    return writeText(key, value->text);
}

bool StoredSettings::store(std::string_view key, std::optional<Stored> value) {
    {
        std::lock_guard queue(m_queueMutex);
        if (m_writingBehind) {
            m_queue.push_back({std::string(key), std::move(value)});
            m_queueChanged.notify_all();
            return true;
        }
    }
    std::lock_guard lock(m_mutex);
    return writeNow(key, value);
}

bool StoredSettings::setBool(std::string_view key, bool value) {
    return store(key, Stored{Stored::Kind::Integer, value ? 1 : 0, {}});
}

bool StoredSettings::setInt(std::string_view key, int value) {
    return store(key, Stored{Stored::Kind::Integer, value, {}});
}

bool StoredSettings::setString(std::string_view key, std::string_view value) {
    return store(key, Stored{Stored::Kind::Text, 0, std::string(value)});
}

bool StoredSettings::remove(std::string_view key) {
    return store(key, std::nullopt);
}

// ---- 5. Secrets --------------------------------------------------------------------------------

const StoredSettings::DeviceKey* StoredSettings::deviceKey() {
    if (m_deviceKeyTried) return m_deviceKey.get();
    m_deviceKeyTried = true;
    if (sodium_init() < 0) {
        log("StoredSettings: libsodium does not start; secrets are neither stored nor read");
        return nullptr;
    }
    auto key = std::make_unique<DeviceKey>();
    if (m_dataDir.empty()) {
        // In memory the secrets die with the process, and so may their key.
        randombytes_buf(key->data(), key->size());
    } else {
        const std::string path = (std::filesystem::path(m_dataDir) / kDeviceKeyFile).string();
        bool present = ::access(path.c_str(), F_OK) == 0 || errno != ENOENT;
        if (!present && !createKeyFile(m_dataDir, path)) return nullptr;
        if (!loadKeyFile(path, *key)) {
            sodium_memzero(key->data(), key->size());
            return nullptr;
        }
    }
    m_deviceKey = std::move(key);
    return m_deviceKey.get();
}

bool StoredSettings::setSecret(std::string_view key, std::string_view plaintext) {
    std::unique_lock lock(m_mutex);
    const DeviceKey* deviceKey = this->deviceKey();
    if (deviceKey == nullptr) {
        // Keeping the old value would let a stale secret outlive the one the user just chose.
        log("StoredSettings: secret \"%.*s\" not stored: no usable device key", static_cast<int>(key.size()),
            key.data());
        lock.unlock();
        store(key, std::nullopt);
        return false;
    }
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                      plaintext.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size(), nonce,
                          deviceKey->data());

    std::string encoded(sodium_base64_encoded_len(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(std::strlen(encoded.c_str()));
    lock.unlock();
    return store(key, Stored{Stored::Kind::Text, 0, std::string(kSecretPrefix) + encoded});
}

std::string StoredSettings::getSecret(std::string_view key, std::string_view defaultValue) {
    auto stored = lookup(key);
    if (!stored) return std::string(defaultValue);
    if (stored->kind == Stored::Kind::Integer) return std::to_string(stored->integer);
    if (stored->kind != Stored::Kind::Text) return std::string(defaultValue);
    std::string_view text = stored->text;
    if (!text.starts_with(kSecretPrefix)) return std::move(stored->text);

    text.remove_prefix(kSecretPrefix.size());
    std::vector<unsigned char> sealed(text.size());
    size_t sealedLength = 0;
    const char* end = nullptr;
    bool decoded = !text.empty() &&
                   sodium_base642bin(sealed.data(), sealed.size(), text.data(), text.size(), nullptr,
                                     &sealedLength, &end, sodium_base64_VARIANT_ORIGINAL) == 0 &&
                   end == text.data() + text.size() &&
                   sealedLength >= crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    std::lock_guard lock(m_mutex);
    const DeviceKey* deviceKey = decoded ? this->deviceKey() : nullptr;
    if (deviceKey != nullptr) {
        const unsigned char* nonce = sealed.data();
        const size_t cipherLength = sealedLength - crypto_secretbox_NONCEBYTES;
        std::string plaintext(cipherLength - crypto_secretbox_MACBYTES, '\0');
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plaintext.data()),
                                       nonce + crypto_secretbox_NONCEBYTES, cipherLength, nonce,
                                       deviceKey->data()) == 0) {
            return plaintext;
        }
    }
    log("StoredSettings: secret \"%.*s\" does not decrypt (altered, or sealed under another device key); "
        "reading the default",
        static_cast<int>(key.size()), key.data());
    return std::string(defaultValue);
}

}  // namespace engine
