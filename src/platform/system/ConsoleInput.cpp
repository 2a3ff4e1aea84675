// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ConsoleInput.h"

#include "platform/system/Win1252.h"

// Converts locale text to Windows-1252 bytes by way of Unicode, and reads whole streams block by
// block.
std::optional<std::string> localToBytes(const std::string& local) {
    const QString unicode = QString::fromLocal8Bit(QByteArray::fromStdString(local));
    if (!isWin1252(unicode)) return std::nullopt;
    return toBytes(unicode);
}

std::optional<std::string> readAllOf(std::FILE* stream) {
    std::string bytes;
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.append(buffer, got);
    // fread gives zero both at the end and on an error; ferror tells them apart.
    if (std::ferror(stream)) return std::nullopt;
    return bytes;
}
