/*
 * Opens one SQLite connection and runs prepared statements on it, reusing them through a cache
 * held by the database object. A statement object takes a prepared statement by its SQL text when
 * built, is bound, stepped and read, and hands it back when destroyed, so it must not outlive its
 * database. A failed prepare, bind or step makes later step() and run() calls return false, which
 * lets callers chain binds and check only the end.
 */
#include "server/SqliteStatement.h"

#include <sqlite3.h>

#include "engine/base/Log.h"

namespace devserver {

namespace {
// Statements kept for reuse at most; the server has a few dozen distinct ones.
constexpr size_t kPreparedKept = 256;
}  // namespace

SqliteDatabase::~SqliteDatabase() {
    // Finalized before the close, because sqlite3_close refuses to close a connection that still
    // has statements.
    for (auto& [sql, statement] : m_prepared) sqlite3_finalize(statement);
    if (m_pDb) sqlite3_close(m_pDb);
}

sqlite3_stmt* SqliteDatabase::takePrepared(const char* sql) const {
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        auto it = m_prepared.find(sql);
        if (it != m_prepared.end()) {
            sqlite3_stmt* statement = it->second;
            // Taken out of the map, so one statement has one user at a time. A second user of the
            // same text meanwhile prepares its own, and both may come back under one key, hence
            // the multimap.
            m_prepared.erase(it);
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    // Prepared outside the cache lock, so a slow prepare does not hold up other threads.
    if (sqlite3_prepare_v2(m_pDb, sql, -1, &statement, nullptr) != SQLITE_OK) {
        mp::log("database: cannot prepare a statement: %s", sqlite3_errmsg(m_pDb));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void SqliteDatabase::giveBack(sqlite3_stmt* statement) const {
    // Reset at once: a statement left stepping would hold its read of the database open.
    sqlite3_reset(statement);
    // A reset keeps the bound values; without this the next user could run with a parameter left
    // over from the last one.
    sqlite3_clear_bindings(statement);
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // With 256 already kept, the next one returned is finalized instead of stored.
        if (m_prepared.size() < kPreparedKept) {
            m_prepared.emplace(sqlite3_sql(statement), statement);
            return;
        }
    }
    sqlite3_finalize(statement);
}

bool SqliteDatabase::open(const std::string& path, std::string& error) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_pDb, flags, nullptr) != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails; the message is read from it
        // before it is closed.
        error = "cannot open database " + path + ": " + (m_pDb ? sqlite3_errmsg(m_pDb) : "out of memory");
        if (m_pDb) sqlite3_close(m_pDb);
        m_pDb = nullptr;
        return false;
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_pDb, 2000);
    // Write-ahead log: a commit syncs one file once instead of the journal and the database
    // (about 4 ms instead of 11 here), which is what a burst of log-ins waits for; it stays
    // as durable as before (synchronous FULL).
    sqlite3_exec(m_pDb, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    return true;
}

bool SqliteDatabase::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_pDb, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    mp::log("database: %s", message ? message : "error");
    sqlite3_free(message);
    return false;
}

// Both this and changes() describe the connection's latest write, whichever statement made it, so
// read them before other work can write on the same connection.
int64_t SqliteDatabase::lastInsertId() const { return sqlite3_last_insert_rowid(m_pDb); }

int SqliteDatabase::changes() const { return sqlite3_changes(m_pDb); }

// Autocommit is off exactly while a transaction is open.
bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(m_pDb) == 0; }

SqliteStatement::SqliteStatement(const SqliteDatabase& db, const char* sql)
    : m_db(db), m_pDb(db.handle()), m_pStmt(db.takePrepared(sql)) {}

SqliteStatement::~SqliteStatement() {
    if (m_pStmt) m_db.giveBack(m_pStmt);
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    if (m_pStmt && sqlite3_bind_int64(m_pStmt, index, value) != SQLITE_OK) m_bFailed = true;
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before the
    // step.
    if (m_pStmt &&
        sqlite3_bind_text(m_pStmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_bFailed = true;
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const void* data, size_t size) {
    if (m_pStmt && sqlite3_bind_blob(m_pStmt, index, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK)
        m_bFailed = true;
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (m_pStmt && sqlite3_bind_null(m_pStmt, index) != SQLITE_OK) m_bFailed = true;
    return *this;
}

bool SqliteStatement::step() {
    // False means no more rows or an error alike; an error also leaves a log line when the step
    // itself failed.
    if (!m_pStmt || m_bFailed) return false;
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        mp::log("database: %s", sqlite3_errmsg(m_pDb));
        m_bFailed = true;
    }
    return false;
}

bool SqliteStatement::run() {
    if (!m_pStmt || m_bFailed) return false;
    const int rc = sqlite3_step(m_pStmt);
    // A row counts as success too, for statements that return one; it is stepped only once.
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    mp::log("database: %s", sqlite3_errmsg(m_pDb));
    m_bFailed = true;
    return false;
}

int64_t SqliteStatement::columnInt(int column) const { return sqlite3_column_int64(m_pStmt, column); }

std::string SqliteStatement::columnText(int column) const {
    const auto* text = sqlite3_column_text(m_pStmt, column);
    // SQL NULL reads as an empty string; columnIsNull() tells the two apart.
    if (!text) return {};
    // The length comes from SQLite, so text with a zero byte inside is not cut short.
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(m_pStmt, column)));
}

std::vector<uint8_t> SqliteStatement::columnBlob(int column) const {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(m_pStmt, column));
    const int size = sqlite3_column_bytes(m_pStmt, column);
    if (!data || size <= 0) return {};
    return std::vector<uint8_t>(data, data + size);
}

bool SqliteStatement::columnIsNull(int column) const { return sqlite3_column_type(m_pStmt, column) == SQLITE_NULL; }

}  // namespace devserver
