// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/SqliteStatement.h"

#include "platform/registry/RegIniFile.h"

#include <sqlite3.h>

// Wraps one prepared statement for repeated runs: bind parameters, step, and read columns while
// step returns true. Binding index 1 resets the statement and clears its bindings, so it must come
// before the other parameters. A step that finds no further row, or fails, resets as well, so
// columns must be read before the next step.
SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        throw ERegistryException(sqlite3_errmsg(db));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    if (index == 1) reset();
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

namespace {
// data() is never null, so even an empty string binds a zero-length blob, not NULL.
void bindBytes(sqlite3_stmt* stmt, int index, const std::string& bytes, sqlite3_destructor_type keep) {
    sqlite3_bind_blob(stmt, index, bytes.data(), int(bytes.size()), keep);
}
} // namespace

SqliteStatement& SqliteStatement::bindBlob(int index, const std::string& bytes) {
    if (index == 1) reset();
    // SQLite copies the bytes before this returns, so a temporary string may be passed.
    bindBytes(stmt_, index, bytes, SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlobInPlace(int index, const std::string& bytes) {
    if (index == 1) reset();
    bindBytes(stmt_, index, bytes, SQLITE_STATIC);
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        reset();
        return false;
    }
    // Copied before the reset, since later SQLite calls may overwrite the connection's message.
    const std::string message = sqlite3_errmsg(db_);
    reset();
    throw ERegistryException(message);
}

void SqliteStatement::run() {
    // Rows are discarded; the last step has already reset the statement.
    while (step()) {
    }
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    // No binding outlives its run, so none can point at bytes that are gone.
    sqlite3_clear_bindings(stmt_);
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatement::blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come back
    // empty; isNull tells them apart.
    return bytes ? std::string(bytes, size_t(size)) : std::string();
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void SqliteExec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ERegistryException(sqlite3_errmsg(db));
}
