// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/SqliteStatement.h"

#include "platform/registry/RegIniFile.h"

#include <sqlite3.h>

// Takes one prepared statement through repeated runs: parameters are bound, Step walks the rows,
// and the column getters read the current row until the next Step. Binding parameter 1 clears the
// run before it, so it has to come first. Step resets the statement at the last row or on failure,
// but a caller that stops at an earlier row leaves it open until Reset or the next first binding.
SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        throw ERegistryException(sqlite3_errmsg(db));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    // Binding 2 and then 1 would wipe 2 again, and SQLite reads an unbound parameter as NULL.
    if (index == 1) Reset();
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

namespace {
// data() is never null, so even an empty string binds a zero-length blob, not NULL.
void bindBlob(sqlite3_stmt* stmt, int index, const std::string& bytes, sqlite3_destructor_type keep) {
    sqlite3_bind_blob(stmt, index, bytes.data(), int(bytes.size()), keep);
}
} // namespace

SqliteStatement& SqliteStatement::BindBlob(int index, const std::string& bytes) {
    if (index == 1) Reset();
    bindBlob(stmt_, index, bytes, SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::BindBlobInPlace(int index, const std::string& bytes) {
    if (index == 1) Reset();
    bindBlob(stmt_, index, bytes, SQLITE_STATIC);
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        Reset();
        return false;
    }
    // Copied before the reset, because further SQLite calls can overwrite the connection's
    // message.
    const std::string message = sqlite3_errmsg(db_);
    Reset();
    throw ERegistryException(message);
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() {
    sqlite3_reset(stmt_);
    // No binding outlives its run, so none can point at bytes that are gone.
    sqlite3_clear_bindings(stmt_);
}

int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatement::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL; both become an
    // empty string here, and IsNull tells them apart.
    return bytes ? std::string(bytes, size_t(size)) : std::string();
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void SqliteExec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw ERegistryException(sqlite3_errmsg(db));
}
