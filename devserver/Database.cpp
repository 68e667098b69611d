#include "devserver/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace devserver {

namespace {

// Idle statements kept per text; more than this are in use at once only in nested reads.
constexpr size_t kIdlePerText = 4;

}  // namespace

Database::Query::Query(Database& db, const char* sql) : m_db(db), m_statement(db.statement(sql)) {}

Database::Query::~Query() {
    m_db.giveBack(m_statement);
}

Database::Query& Database::Query::bind(int index, int64_t value) {
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Database::Query& Database::Query::bind(int index, std::string_view text) {
    sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Database::Query& Database::Query::bindNull(int index) {
    sqlite3_bind_null(m_statement, index);
    return *this;
}

bool Database::Query::step() {
    if (!m_stepped) {
        m_stepped = true;
        if (m_db.m_batching && !sqlite3_stmt_readonly(m_statement)) m_db.beginBatch();
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    m_db.noteFailure();
    m_db.fail("step");
}

int Database::Query::run() {
    while (step()) {
    }
    return sqlite3_changes(m_db.m_db);
}

int64_t Database::Query::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string Database::Query::text(int column) const {
    const auto* bytes = sqlite3_column_text(m_statement, column);
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<size_t>(sqlite3_column_bytes(m_statement, column)));
}

bool Database::Query::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Database::Transaction::Transaction(Database& db) : m_db(db) {
    if (m_db.m_batching) m_db.beginBatch();
    m_savepoint = !sqlite3_get_autocommit(m_db.m_db);
    m_db.run(m_savepoint ? "SAVEPOINT operation" : "BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (m_done) return;
    // Savepoints of one name nest: these two end the innermost, this operation's own.
    if (m_savepoint) {
        sqlite3_exec(m_db.m_db, "ROLLBACK TO operation", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db.m_db, "RELEASE operation", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    m_db.noteFailure();
}

void Database::Transaction::commit() {
    m_db.run(m_savepoint ? "RELEASE operation" : "COMMIT");
    m_done = true;
}

Database::Database(const std::string& path) : m_path(path) {
    // Created owner-only before SQLite opens it: the file holds password verifiers and sessions.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw DatabaseError("cannot create " + path);
    ::fchmod(fd, 0600);
    ::close(fd);
    // No mutex: one thread at a time uses the connection (the starter's, then the loop's), and the
    // prepared statements kept here are no more shared than it is.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // WAL; a commit write()s the log and syncLog() makes it durable before its request is answered
    // (the event loop's sync, off the loop's thread). Checkpoints sync the log and the file as with
    // FULL.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA foreign_keys=ON");
    for (const char* suffix : {"-wal", "-shm"})
        ::chmod((path + suffix).c_str(), 0600);
}

Database::~Database() {
    for (auto& [text, statements] : m_idle)
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
    // An open batch was never committed, so no reply of it went out: closing rolls it back.
    sqlite3_close(m_db);
    if (m_logFile >= 0) ::close(m_logFile);
}

bool Database::syncLog() {
    if (m_logFile < 0) {
        m_logFile = ::open((m_path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        if (m_logFile < 0) return false;
        // The log's name in its folder, once, as SQLite does for a journal it syncs.
        const auto slash = m_path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : m_path.substr(0, slash + 1);
        if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return ::fdatasync(m_logFile) == 0;
}

sqlite3_stmt* Database::statement(const char* sql) {
    if (auto idle = m_idle.find(std::string_view(sql)); idle != m_idle.end() && !idle->second.empty()) {
        sqlite3_stmt* statement = idle->second.back();
        idle->second.pop_back();
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) fail(sql);
    return statement;
}

void Database::giveBack(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    const std::string_view text = sqlite3_sql(statement);
    auto idle = m_idle.find(text);
    if (idle == m_idle.end()) idle = m_idle.emplace(std::string(text), std::vector<sqlite3_stmt*>()).first;
    if (idle->second.size() < kIdlePerText)
        idle->second.push_back(statement);
    else
        sqlite3_finalize(statement);
}

void Database::run(const char* sql) {
    Query(*this, sql).run();
}

void Database::setBatching(bool on) {
    if (!on) commitBatch();
    m_batching = on;
}

void Database::beginBatch() {
    if (!sqlite3_get_autocommit(m_db)) return;  // the batch is open already
    exec("BEGIN IMMEDIATE");                    // not run(): that statement counts as a write
    m_batchOpen = true;
}

void Database::noteFailure() {
    if (m_batchOpen && sqlite3_get_autocommit(m_db)) {
        m_batchOpen = false;
        m_batchLost = true;
    }
}

bool Database::commitBatch() {
    const bool lost = std::exchange(m_batchLost, false);
    if (!m_batchOpen) return !lost;
    m_batchOpen = false;
    // What followed a lost part of the turn goes with it: a turn is kept whole or not at all.
    if (!lost && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool Database::batchOpen() const {
    return m_batchOpen;
}

void Database::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw DatabaseError(std::string(sql).substr(0, 60) + ": " + message);
    }
}

int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

void Database::checkpoint() {
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void Database::fail(const char* what) const {
    throw DatabaseError(std::string(what).substr(0, 80) + ": " + sqlite3_errmsg(m_db));
}

}  // namespace devserver
