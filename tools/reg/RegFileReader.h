// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a file in the text format of the Windows registry editor ("REGEDIT4" or "Windows
// Registry Editor Version 5.00") and hands each change it asks for on as soon as it is
// read, in file order: memory holds one value at a time, never the file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QIODevice;

struct RegFileChange {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind;
    int line;
    // The key's names below HKEY_CURRENT_USER; empty for a value, which belongs to the key
    // of the CreateKey before it.
    std::vector<std::string> key;
    std::string name; // value name; empty for the default value ("@")
    uint32_t type = 0;
    std::string data;
};

using RegFileApply = std::function<void(const RegFileChange&)>;

// Raises RegFileError naming the first line that cannot be read, among them a value of
// more than kMaxValueBytes; the changes handed to apply before it are the caller's to
// undo (import makes them in one transaction, so a file is taken whole or not at all).
void ReadRegFile(QIODevice& in, const RegFileApply& apply);
