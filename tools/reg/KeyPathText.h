// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key paths as zefrun-reg reads and writes them. Every key lives under HKEY_CURRENT_USER,
// which a path may name as "HKEY_CURRENT_USER\..." or "HKCU\..." (letter case ignored).
#include <string>
#include <vector>

// The names below HKEY_CURRENT_USER. Without hiveRequired a path may also start right
// below it ("Kolvenbra\SiTES"). Raises ToolError (bad input) for another hive's path.
std::vector<std::string> ParseKeyPath(const std::string& path, bool hiveRequired);
// "HKEY_CURRENT_USER\name\name" (Windows-1252 bytes).
std::string FullKeyPath(const std::vector<std::string>& names);
