// One SQLite database file of the dev server, opened owner-only, with statements that take their
// values as bound parameters only (outside input never becomes SQL text).
//
// Group commit: while batching is on, the first write (a writing statement or a Transaction) opens
// one write transaction that every later statement runs in, until commitBatch() ends it. The event
// loop commits once per turn and only then lets the turn's replies out (docs/devserver.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

// Thrown by the statements below; the store turns it into a refused request and a rolled-back
// transaction, never into a crash of the server.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    class Query {
    public:
        Query(Database& db, const char* sql);
        ~Query();
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;

        Query& bind(int index, int64_t value);
        Query& bind(int index, std::string_view text);
        Query& bindNull(int index);

        // True while a row is available; false once the statement is done.
        bool step();
        // Runs to completion; returns the rows changed.
        int run();

        int64_t integer(int column) const;
        std::string text(int column) const;
        bool isNull(int column) const;

    private:
        Database& m_db;
        sqlite3_stmt* m_statement = nullptr;
        bool m_stepped = false;
    };

    // One operation, all or nothing: rolls back unless committed, so a failed request leaves no
    // half-done money movement. Inside an open transaction (the turn's batch, or an outer
    // Transaction) it is a savepoint, and its rollback undoes only its own part; outside one it is
    // a transaction of its own.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Database& m_db;
        bool m_savepoint = false;
        bool m_done = false;
    };

    // Creates the file with mode 0600 (and forces that mode on an existing one).
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);
    int64_t lastInsertId() const;
    // Writes the write-ahead log back into the main file; the last step of a clean shutdown.
    void checkpoint();

    // Group commit on or off; turning it off commits the open batch.
    void setBatching(bool on);
    // Commits the open batch, if any. False when the batch was lost: its commit failed, or a failed
    // statement took the whole transaction with it (SQLite does so on I/O errors and a full disk);
    // either way nothing of it is in the file.
    bool commitBatch();
    // True while a batch is open (some write of the current turn is not committed yet).
    bool batchOpen() const;
    // Makes every commit so far durable: the write-ahead log's fsync. Commits themselves only
    // write() it (synchronous=NORMAL), which a killed process already cannot lose; this is for the
    // machine's own crash. Safe on another thread than the connection's; false when it failed.
    bool syncLog();

private:
    // Opens the batch before the first write of a turn.
    void beginBatch();
    // After a failed statement: whether it ended the open batch.
    void noteFailure();
    [[noreturn]] void fail(const char* what) const;
    // Runs one statement without rows (transaction control), prepared once.
    void run(const char* sql);
    sqlite3_stmt* statement(const char* sql);
    void giveBack(sqlite3_stmt* statement);

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3* m_db = nullptr;
    std::string m_path;
    int m_logFile = -1;  // the log, opened by the first syncLog()
    bool m_batching = false;
    bool m_batchOpen = false;
    bool m_batchLost = false;
    // Prepared statements not in use, by their text: a statement is prepared once, not per call.
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> m_idle;
};

}  // namespace devserver
