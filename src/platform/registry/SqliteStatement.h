// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A prepared SQLite statement that resets itself after each use, so a cached statement
// can run again and never keeps a read open.
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    // Raises ERegistryException with the store's message when sql does not prepare.
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binding starts a new run: parameters are numbered from 1.
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bindBlob(int index, const std::string& bytes);
    // BindBlob without SQLite's copy of the bytes, which must stay as they are until the
    // run is done: for a statement run in the same expression, such as a batch of writes.
    SqliteStatement& bindBlobInPlace(int index, const std::string& bytes);

    // Next row: true while there is one. Raises ERegistryException on failure, after
    // resetting the statement.
    bool step();
    // Runs to completion.
    void run();
    void reset();

    int64_t integer(int column) const;
    std::string blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs sql that takes no parameters and returns no rows; raises on failure.
void SqliteExec(sqlite3* db, const char* sql);
