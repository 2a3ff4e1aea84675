// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreInspection.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Gives the tests a view of a store file that bypasses the store's own code: one number over a
// read-only SQLite connection, or the whole file as bytes. A failed open or query is recorded as a
// test failure and yields -1, so the caller's comparison still runs.
int64_t committedNumber(const QString& file, const std::string& sql) {
    sqlite3* db = nullptr;
    int64_t number = -1;
    if (sqlite3_open_v2(file.toLocal8Bit().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            number = sqlite3_column_int64(stmt, 0);
        else
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        // Also reached when preparing failed. The statement is null then, which SQLite accepts
        // here.
        sqlite3_finalize(stmt);
    } else {
        ADD_FAILURE() << "cannot open " << file.toStdString();
    }
    sqlite3_close(db);
    return number;
}

std::string fileBytes(const QString& file) {
    QFile f(file);
    // A marker instead of a failure, so callers can compare before and after even when the path
    // cannot be read.
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll().toStdString();
}

void writeFileBytes(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}
