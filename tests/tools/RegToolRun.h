// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the zefrun-reg program on the store that ZEFRUN_REGISTRY names.
#include "ProgramRun.h"

#include <QString>
#include <string>

using RegToolResult = ProgramResult;

// An exported file's text as UTF-8: a 5.00 file is UTF-16LE after its byte order mark.
// A file without the mark gives a text that no expectation holds.
inline std::string exportedText(const std::string& file) {
    if (!file.starts_with("\xFF\xFE") || file.size() % 2 != 0) return "<not UTF-16LE with its mark>";
    std::u16string units;
    for (size_t i = 2; i < file.size(); i += 2)
        units += char16_t(static_cast<unsigned char>(file[i]) | static_cast<unsigned char>(file[i + 1]) << 8);
    return QString::fromStdU16String(units).toStdString();
}

inline RegToolResult runRegTool(const QStringList& args, const QByteArray& input = {}) {
    return runProgram(ZEFRUN_REG_BINARY, args, input);
}
