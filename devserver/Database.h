// One SQLite database file of the dev server, opened owner-only, with statements that take their
// values as bound parameters only (outside input never becomes SQL text).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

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
    };

    // Rolls back unless committed: a failed request leaves no half-done money movement.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Database& m_db;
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

private:
    [[noreturn]] void fail(const char* what) const;

    sqlite3* m_db = nullptr;
};

}  // namespace devserver
