// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleText.h"

#include "ToolError.h"
#include "platform/system/Win1252.h"

std::string FromConsole(const std::string& text) {
    const QString unicode = QString::fromLocal8Bit(text);
    if (!isWin1252(unicode))
        throw ToolError(kExitBadInput, "'" + text + "' holds characters that Windows-1252 cannot store");
    return toBytes(unicode);
}

std::string ToConsole(const std::string& bytes) {
    return fromBytes(bytes).toLocal8Bit().toStdString();
}
