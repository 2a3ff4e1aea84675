// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line text of a certificate's fields on arbitrary text, read as UTF-8 and as
// raw UTF-16 (lone surrogates and all), cut at a length the input picks: the result holds
// no control, line or paragraph separator, formatting character or lone surrogate; it is
// no longer than the cut and its mark; it is the text itself when the text needed
// nothing; and shown again, an uncut result stays as it is.
#include "platform/system/OneLineText.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool harmless(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[++i]);
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

void check(const QString& text, qsizetype most) {
    const QString shown = OneLineText(text, most);
    require(harmless(shown));
    const bool cut = shown.size() > most;
    require(shown.size() <= most + 3);
    require(!cut || shown.endsWith("..."));
    if (harmless(text) && text.size() <= most) require(shown == text);
    if (!cut) require(OneLineText(shown, most) == shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const qsizetype most = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    check(QString::fromUtf8(text, qsizetype(size - 1)), most);
    check(QString(reinterpret_cast<const QChar*>(text), qsizetype((size - 1) / 2)), most);
    return 0;
}
