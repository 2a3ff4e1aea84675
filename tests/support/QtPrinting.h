// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets gtest print Qt texts readably in failure messages (found by argument lookup).
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
