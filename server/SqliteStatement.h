#pragma once
// Thin RAII wrappers over SQLite: a database handle and prepared statements. Every value
// from outside reaches SQL only through bind(); no statement text is ever built from input.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating when missing) the file; false with `error` set on failure.
    bool open(const std::string& path, std::string& error);
    // Runs fixed statement text (schema, transactions); false with one log line on failure.
    bool exec(const char* sql);
    sqlite3* handle() const { return m_pDb; }
    int64_t lastInsertId() const;
    int changes() const;
    // Whether a transaction is open (SQLite rolls one back by itself on some errors).
    bool inTransaction() const;

private:
    friend class SqliteStatement;
    // Prepared statements are kept for their next use (preparing costs more than running
    // the small statements of the server): one taken from here, or prepared, and given back
    // reset.
    sqlite3_stmt* takePrepared(const char* sql) const;
    void giveBack(sqlite3_stmt* statement) const;

    sqlite3* m_pDb = nullptr;
    mutable std::mutex m_cacheMutex;
    mutable std::unordered_multimap<std::string, sqlite3_stmt*> m_prepared;
};

class SqliteStatement {
public:
    SqliteStatement(const SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool valid() const { return m_pStmt != nullptr; }
    // Parameters are numbered from 1, as in SQLite.
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind(int index, const std::string& value);
    SqliteStatement& bindBlob(int index, const void* data, size_t size);
    SqliteStatement& bindNull(int index);

    // Steps once: true when a row is available.
    bool step();
    // Steps a statement without rows; false (one log line) on any error.
    bool run();

    int64_t columnInt(int column) const;
    std::string columnText(int column) const;
    std::vector<uint8_t> columnBlob(int column) const;
    bool columnIsNull(int column) const;

private:
    const SqliteDatabase& m_db;
    sqlite3* m_pDb;
    sqlite3_stmt* m_pStmt = nullptr;
    bool m_bFailed = false;
};

}  // namespace devserver
