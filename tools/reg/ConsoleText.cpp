// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleText.h"

#include "ToolError.h"
#include "platform/system/ConsoleIo.h"
#include "platform/system/Win1252.h"

// Both directions between the console's text and the store's Windows-1252 bytes: one refuses what
// the bytes cannot hold, the other makes bytes printable.
std::string FromConsole(const std::string& text) {
    const auto bytes = localToBytes(text);
    if (!bytes)
        throw ToolError(kExitBadInput, "'" + text + "' holds characters that Windows-1252 cannot store");
    return *bytes;
}

std::string ToConsole(const std::string& bytes) {
    return withControlsShown(fromBytes(bytes)).toLocal8Bit().toStdString();
}
