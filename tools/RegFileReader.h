// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a file in the text format of the Windows registry editor ("REGEDIT4" or "Windows
// Registry Editor Version 5.00") into the changes it asks for, in file order. Nothing is
// applied here, so a file with an error anywhere can be refused whole.
#include <cstdint>
#include <string>
#include <vector>

struct RegFileChange {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind;
    int line;
    std::vector<std::string> key; // names below HKEY_CURRENT_USER
    std::string name;             // value name; empty for the default value ("@")
    uint32_t type = 0;
    std::string data;
};

// Raises RegFileError naming the first line that cannot be read.
std::vector<RegFileChange> ReadRegFile(const std::string& bytes);
