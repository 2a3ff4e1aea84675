// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything a store file holds, as one comparable text: every key's path as stored, and
// each value's name (@ for the default value), type and bytes in
// their order.
#include <QString>
#include <string>

std::string dumpStore(const QString& file);
