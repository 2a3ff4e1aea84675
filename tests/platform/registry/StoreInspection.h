// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looks at a store file the way another program would: its own SQLite connection, so a
// test sees only what has been committed.
#include <QString>
#include <cstdint>
#include <string>

// The single number that sql yields on the file; fails the test when it cannot run.
int64_t committedNumber(const QString& file, const std::string& sql);
std::string fileBytes(const QString& file);
void writeFileBytes(const QString& file, const std::string& bytes);
