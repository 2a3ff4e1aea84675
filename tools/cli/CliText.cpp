// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliText.h"

#include "CliError.h"
#include "platform/system/ConsoleIo.h"
#include "platform/system/Win1252.h"

#include <QString>

// Converts typed text to Windows-1252 bytes, refusing what does not fit by an exception, and turns
// such bytes back into UTF-8 for messages.
std::string FromLocalText(const std::string& text, const std::string& what) {
    const auto bytes = localToBytes(text);
    if (!bytes) RefuseLocalText(text, what);
    return *bytes;
}

void RefuseLocalText(const std::string& text, const std::string& what) {
    throw CliError(kExitUsage, what + " '" + localWithControlsShown(text) +
                                   "' holds a character that Windows-1252 cannot carry");
}

std::string ShownText(const std::string& bytes) {
    // The common case needs no conversion.
    if (IsPrintableAscii(bytes)) return bytes;
    // Byte 0xE9 is not printable ASCII, so it comes here and leaves as é, the two bytes 0xC3 0xA9.
    return withControlsShown(fromBytes(bytes)).toStdString();
}
