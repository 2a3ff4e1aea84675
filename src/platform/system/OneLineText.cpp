// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/OneLineText.h"

#include <QChar>
#include <algorithm>

namespace {

// Walks the text by code point, turns each into a piece (the character itself or an escape, chosen
// by its Unicode category) and appends whole pieces until the next one would pass the limit.
constexpr QLatin1StringView kCutMark("...");

bool shownEscaped(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format: // the bidi marks, embeddings, overrides, isolates, zero widths
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString escaped(char32_t c) {
    if (c < 0x100) return QString("\\x%1").arg(uint(c), 2, 16, QChar('0'));
    if (c <= 0xFFFF) return QString("\\u%1").arg(uint(c), 4, 16, QChar('0'));
    return QString("\\U%1").arg(uint(c), 8, 16, QChar('0'));
}

} // namespace

QString OneLineText(const QString& text, qsizetype most) {
    QString shown;
    shown.reserve(std::min(text.size(), most));
    // Code points, so a pair of surrogates stays whole and a lone one is escaped.
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        const QString piece = shownEscaped(c) ? escaped(c) : text.mid(i, length);
        // A piece is never split, and the mark comes on top of the limit: with most 200, 198
        // characters shown and a six-character escape next, the result is 198 plus 3.
        if (shown.size() + piece.size() > most) return shown + kCutMark;
        shown += piece;
        i += length;
    }
    return shown;
}
