// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFileText.h"

#include "RegFileError.h"
#include "platform/system/Win1252.h"

#include <QStringDecoder>

namespace {

bool startsWith(const std::string& bytes, const std::string& prefix) {
    // Bytes shorter than the prefix compare unequal, so an empty file needs no test of its own.
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

QStringList splitLines(const QString& text) {
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

QStringList strictLines(const std::string& bytes, QStringConverter::Encoding encoding) {
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something to
    // finish in a later call.
    QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
    const QString text = decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!decode.hasError()) return splitLines(text);
    // Find the first line that does not decode, to name it.
    const QStringList lines = splitLines(text);
    // The decoder puts U+FFFD where it could not decode, which marks the line.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QChar::ReplacementCharacter))
            throw RegFileError(i + 1, "the text is not valid in the file's encoding");
    throw RegFileError(int(lines.size()), "the text is not valid in the file's encoding");
}

} // namespace

QStringList RegFileLines(const std::string& bytes) {
    if (startsWith(bytes, "\xFF\xFE")) {
        if (bytes.size() % 2 != 0) throw RegFileError(1, "a UTF-16 file must hold an even number of bytes");
        return strictLines(bytes.substr(2), QStringConverter::Utf16LE);
    }
    if (startsWith(bytes, "\xFE\xFF")) throw RegFileError(1, "big-endian UTF-16 files are not supported");
    if (startsWith(bytes, "\xEF\xBB\xBF")) return strictLines(bytes.substr(3), QStringConverter::Utf8);
    // Tested after the byte order marks, so a marked file with this header is decoded by its mark.
    // A version 5.00 file without a mark falls through to UTF-8.
    if (startsWith(bytes, "REGEDIT4")) return splitLines(fromBytes(bytes));
    return strictLines(bytes, QStringConverter::Utf8);
}
