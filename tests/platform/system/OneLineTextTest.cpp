// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside shown on one line: what could break the line, turn it around or hide
// in it is shown escaped, and a long text is cut.
#include "platform/system/OneLineText.h"

#include <gtest/gtest.h>

TEST(OneLineText, EscapesWhatCouldBreakTurnOrHideTheLine) {
    const auto ch = [](char32_t c) { return QStringView(QChar::fromUcs4(c)).toString(); };
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"plain", "CN=zefrun-site, O=Zefrun tests", "CN=zefrun-site, O=Zefrun tests"},
        {"accents and other scripts stay", QString::fromUtf8("Bj\xc3\xb6rn \xe4\xb8\x80 \xd7\xa9"),
         QString::fromUtf8("Bj\xc3\xb6rn \xe4\xb8\x80 \xd7\xa9")},
        {"CR LF", "a\r\nb", "a\\x0d\\x0ab"},
        {"tab, NUL, ESC, DEL", QString("a\tb") + QChar(0) + "c\x1b[2J\x7f", "a\\x09b\\x00c\\x1b[2J\\x7f"},
        {"C1 controls", ch(0x85) + ch(0x9b), "\\x85\\x9b"},
        {"bidi marks", ch(0x200e) + ch(0x200f) + ch(0x061c), "\\u200e\\u200f\\u061c"},
        {"embeddings and overrides", ch(0x202a) + ch(0x202b) + ch(0x202c) + ch(0x202d) + ch(0x202e),
         "\\u202a\\u202b\\u202c\\u202d\\u202e"},
        {"isolates", ch(0x2066) + ch(0x2067) + ch(0x2068) + ch(0x2069), "\\u2066\\u2067\\u2068\\u2069"},
        {"line and paragraph separators", ch(0x2028) + ch(0x2029), "\\u2028\\u2029"},
        {"zero widths and the byte order mark", ch(0x200b) + ch(0xfeff), "\\u200b\\ufeff"},
        {"a tag character beyond the first plane", ch(0xe0041), "\\U000e0041"},
        {"a lone surrogate", QString(QChar(0xd800)) + "x", "\\ud800x"},
        {"a pair stays a pair", ch(0x1f512), ch(0x1f512)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OneLineText(c.text), c.shown);
    }
}

TEST(OneLineText, CutsAfterTheNamedLengthWithoutSplittingAnEscape) {
    EXPECT_EQ(OneLineText(QString(kOneLineMost, 'x')), QString(kOneLineMost, 'x'));
    EXPECT_EQ(OneLineText(QString(kOneLineMost + 1, 'x')), QString(kOneLineMost, 'x') + "...");
    EXPECT_EQ(OneLineText("abcdef", 4), "abcd...");
    // An escape that would pass the length is left out whole.
    EXPECT_EQ(OneLineText("abc\r", 4), "abc...");
    EXPECT_EQ(OneLineText("ab\rc", 6), "ab\\x0d...");
    // A pair of surrogates is never cut in two.
    const char32_t lock = 0x1f512;
    EXPECT_EQ(OneLineText("abc" + QString::fromUcs4(&lock, 1), 4), "abc...");
}
