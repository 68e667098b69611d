#include "devserver/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devserver {

Database::Query::Query(Database& db, const char* sql) : m_db(db) {
    if (sqlite3_prepare_v2(db.m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK) db.fail(sql);
}

Database::Query::~Query() {
    sqlite3_finalize(m_statement);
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
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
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
    m_db.exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (m_done) return;
    sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
    m_db.exec("COMMIT");
    m_done = true;
}

Database::Database(const std::string& path) {
    // Created owner-only before SQLite opens it: the file holds password verifiers and sessions.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw DatabaseError("cannot create " + path);
    ::fchmod(fd, 0600);
    ::close(fd);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // WAL with FULL sync: a commit is on disk when the request is answered.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    for (const char* suffix : {"-wal", "-shm"})
        ::chmod((path + suffix).c_str(), 0600);
}

Database::~Database() {
    sqlite3_close(m_db);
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
