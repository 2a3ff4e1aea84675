// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliText.h"

#include "CliError.h"
#include "platform/system/Win1252.h"

#include <QByteArray>
#include <QString>

std::string FromLocalText(const std::string& text, const std::string& what) {
    const QString unicode = QString::fromLocal8Bit(QByteArray::fromStdString(text));
    if (!isWin1252(unicode))
        throw CliError(kExitUsage, what + " '" + text + "' holds a character that Windows-1252 cannot carry");
    return toBytes(unicode);
}

std::string ShownText(const std::string& bytes) {
    QString shown;
    for (const QChar c : fromBytes(bytes)) {
        if (c.category() == QChar::Other_Control)
            shown += QString::asprintf("\\x%02x", c.unicode());
        else
            shown += c;
    }
    return shown.toStdString();
}
