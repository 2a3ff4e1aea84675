// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliJson.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(QByteArray& json, unsigned code) {
    json += "\\u00";
    json += kHex[code >> 4];
    json += kHex[code & 0xF];
}

// In UTF-8, U+0080 to U+009F are C2 80 to C2 9F: no other character holds those bytes.
bool isC1At(const QByteArray& utf8, qsizetype i) {
    return static_cast<unsigned char>(utf8[i]) == 0xC2 && i + 1 < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80;
}

// utf8 with DEL and C1 escaped, and unless Qt did so already, C0 and the quotes. Every
// line of a reply passes here, so it is written by hand.
QByteArray escaped(const QByteArray& utf8, bool c0AndQuotes) {
    QByteArray json;
    json.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c0AndQuotes && (c == '"' || c == '\\')) {
            json += '\\';
            json += c;
        } else if ((c0AndQuotes && byte < 0x20) || byte == 0x7F) {
            appendEscape(json, byte);
        } else if (isC1At(utf8, i)) {
            appendEscape(json, static_cast<unsigned char>(utf8[++i]));
        } else {
            json += c;
        }
    }
    return json;
}

} // namespace

QByteArray JsonEscaped(const QString& text) {
    return escaped(text.toUtf8(), true);
}

QByteArray JsonString(const QString& text) {
    return '"' + JsonEscaped(text) + '"';
}

QByteArray CompactJsonLine(const QJsonDocument& document) {
    // Qt escapes C0 and the quotes itself; what it leaves bare can only be inside strings.
    return escaped(document.toJson(QJsonDocument::Compact), false) + '\n';
}
