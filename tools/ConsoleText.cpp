// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleText.h"

#include "ToolError.h"
#include "platform/system/Win1252.h"

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

std::string shown(const QString& text) {
    QString out;
    // Escaped while still Unicode, because in the local encoding a byte from 0x80 to 0x9F may be
    // part of an ordinary character. ESC comes out as \x1b.
    for (QChar c : text)
        out += isControl(c) ? QString::asprintf("\\x%02x", c.unicode()) : QString(c);
    return out.toLocal8Bit().toStdString();
}

} // namespace

std::string FromConsole(const std::string& text) {
    const QString unicode = QString::fromLocal8Bit(text);
    // Input that decodes to U+FFFD is refused here too, since Windows-1252 has no such character.
    if (!isWin1252(unicode))
        throw ToolError(kExitBadInput, "'" + text + "' holds characters that Windows-1252 cannot store");
    return toBytes(unicode);
}

std::string ToConsole(const std::string& bytes) {
    return shown(fromBytes(bytes));
}

std::string ShownOnConsole(const std::string& text) {
    return shown(QString::fromLocal8Bit(text));
}
