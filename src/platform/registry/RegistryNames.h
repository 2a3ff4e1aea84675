// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names in the store, compared as the Windows registry compares them: without regard to
// letter case, for the letters of Windows-1252 (ASCII and the accented and other letters
// that have a capital in the code page; letters such as "µ" and "ß" have none there and
// match only themselves).
#include <cstddef>
#include <string>
#include <vector>

// The registry's own limits, kept by the store: a key name's and a value name's length in
// bytes, the levels of keys below HKEY_CURRENT_USER, and the bytes of one value's data.
inline constexpr size_t kMaxKeyName = 255;
inline constexpr size_t kMaxValueName = 16383;
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxValueBytes = size_t(16) << 20;

// The key the store looks names up and sorts them by: the name in capitals, as UTF-16
// code units, big-endian, so that comparing the bytes orders names as Windows lists them.
std::string FoldName(const std::string& name);
bool SameName(const std::string& a, const std::string& b);

// A key path's names, split at backslashes; empty names (doubled, leading or trailing
// backslashes) are dropped, so a path can only ever lead down from where it starts.
std::vector<std::string> SplitKeyPath(const std::string& path);
std::string JoinKeyPath(const std::vector<std::string>& names);

// Key names are 1 to 255 printable bytes without a backslash.
bool IsValidKeyName(const std::string& name);
// Value names are at most 16383 bytes and hold no zero byte; the empty name is the
// key's default value.
bool IsValidValueName(const std::string& name);
