// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ConsoleIo.h"

#include "platform/system/Win1252.h"

#include <algorithm>

// Decodes locale bytes to Unicode as the shared first step of two paths: one encodes the text as
// Windows-1252 bytes, the other replaces control characters for display and encodes it back to the
// locale. Streams are read as raw bytes, with no decoding.
QString localText(std::string_view local) {
    return QString::fromLocal8Bit(QByteArrayView(local.data(), qsizetype(local.size())));
}

std::optional<std::string> localToBytes(const std::string& local) {
    // ASCII is the same bytes in the locale's encoding and in Windows-1252.
    if (std::all_of(local.begin(), local.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return local;
    const QString unicode = localText(local);
    if (!isWin1252(unicode)) return std::nullopt;
    return toBytes(unicode);
}

std::optional<std::string> readAllOf(std::FILE* stream) {
    std::string bytes;
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.append(buffer, got);
    // fread returns 0 both at the end of the stream and on an error, so ferror decides; what was
    // read before an error is dropped.
    if (std::ferror(stream)) return std::nullopt;
    return bytes;
}

QString withControlsShown(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ESC (0x1B) becomes the four characters \x1b; tabs and line feeds are replaced too, so
        // the result has no line breaks.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            shown += QString::asprintf("\\x%02x", unsigned(u));
        else
            shown += c;
    }
    return shown;
}

std::string localWithControlsShown(const std::string& local) {
    return withControlsShown(localText(local)).toLocal8Bit().toStdString();
}
