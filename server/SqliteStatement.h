#pragma once
// Thin RAII wrappers over SQLite: a database handle and prepared statements. Every value
// from outside reaches SQL only through bind(); no statement text is ever built from input.
#include <cstdint>
#include <optional>
#include <string>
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

private:
    sqlite3* m_pDb = nullptr;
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
    sqlite3* m_pDb;
    sqlite3_stmt* m_pStmt = nullptr;
    bool m_bFailed = false;
};

}  // namespace devserver
