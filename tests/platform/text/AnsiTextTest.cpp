// SPDX-License-Identifier: GPL-3.0-or-later
// The shown text and colour runs of lines with ANSI codes, as glftpd sends them.
#include "platform/text/AnsiText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Feeds raw lines to three functions: one reports whether a line holds controls, one gives the
// shown text with its style runs, and one gives text for a terminal with only permitted colour
// codes left in. The tests also hold the functions to each other: the check for controls must
// agree with whether the shown text differs from the line, and the terminal text must show the
// same as the raw line. Bytes are read as Windows-1252 unless UTF-8 is asked for, which decides
// what a byte above 0x7f means.
AnsiColor indexed(std::uint32_t i) {
    return {AnsiColor::Indexed, i};
}
// Everything but the foreground stays at its default, so comparing with this style also proves
// that no background or bold was picked up.
AnsiStyle fg(AnsiColor c) {
    AnsiStyle s;
    s.foreground = c;
    return s;
}

} // namespace

TEST(AnsiText, ShownTextDropsEscapesAndControlsAndKeepsTheRest) {
    const struct {
        const char* name;
        // Some literals are split in two because a hexadecimal escape takes in every hexadecimal
        // digit after it: "\x1b" followed directly by 7 would be read as one longer escape.
        std::string line;
        // Tabs become spaces up to the next multiple of eight shown columns. In "ab\tc\td" the
        // text ab fills two columns, six spaces lead to column 8 for c, and seven more lead to
        // column 16 for d. Colour codes take no column.
        std::string shown;
    } cases[] = {
        {"plain", "200- plain text", "200- plain text"},
        {"colour and reset", "\x1b[1;31mred\x1b[0m done", "red done"},
        {"empty parameters", "\x1b[mx\x1b[;m", "x"},
        {"256 colours", "\x1b[38;5;196mA\x1b[48;5;21mB", "AB"},
        {"cursor move and erase", "a\x1b[2J\x1b[10;20Hb\x1b[K", "ab"},
        {"private mode", "\x1b[?25lhidden cursor\x1b[?25h", "hidden cursor"},
        {"title ended by BEL", "\x1b]0;window title\x07text", "text"},
        {"title ended by ESC backslash", "\x1b]2;t\x1b\\text", "text"},
        {"charset choice", "\x1b(Bbox\x1b)0", "box"},
        {"two-byte escape",
         "\x1b"
         "7saved\x1b"
         "8",
         "saved"},
        {"cut off at the end", "text\x1b[1;3", "text"},
        {"lone escape at the end", "text\x1b", "text"},
        {"broken sequence gives its byte back", "\x1b[1\x07x", "x"},
        {"stray controls",
         "a\x01\x02\rb\x7f\x08"
         "c",
         "abc"},
        {"tab to the next stop", "ab\tc\td", "ab      c       d"},
        {"tab after colour counts shown columns", "\x1b[32mab\x1b[0m\tc", "ab      c"},
        {"unassigned Windows-1252 bytes",
         "a\x81\x8d\x8f\x90\x9d"
         "b",
         "ab"},
        {"other high bytes are text", "caf\xe9 \x80 \x9b", "caf\xe9 \x80 \x9b"},
        {"box drawing", "\x1b[36m\xb3\x1b[0m name \x1b[36m\xb3", "\xb3 name \xb3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiShownText(c.line), c.shown);
        // The check must be true exactly when the shown text differs from the line. A tab
        // therefore counts as a control, while 0x80 and 0x9b do not, being text here.
        EXPECT_EQ(HasAnsiControls(c.line), c.line != c.shown);
    }
}

TEST(AnsiText, ControlsAreFoundAnywhereInALongLine) {
    // Lines are looked at in blocks: each control at each place of lines shorter than a
    // block, of one, and of several blocks with a part block at the end,
    for (const std::size_t length : {5, 16, 23, 40}) {
        // The lengths 23 and 40 are 16 + 7 and 2 * 16 + 8, so a control is also tried in the part
        // left over after whole blocks.
        const std::string text(length, 'x');
        EXPECT_FALSE(HasAnsiControls(text)) << length;
        for (const char control : {'\x1b', '\x07', '\x7f', '\x81', '\x9d'})
            for (std::size_t at = 0; at < text.size(); ++at) {
                // A fresh copy for each place, so the line holds exactly one control and an
                // earlier one cannot hide a miss.
                std::string line = text;
                line[at] = control;
                EXPECT_TRUE(HasAnsiControls(line)) << int(control) << " at " << at << " of " << length;
            }
    }
    // and the Windows-1252 text between the unassigned bytes is no control, even in UTF-8.
    std::string punctuation;
    // Leaves out the five bytes Windows-1252 does not assign, which keeps 27 of the 32.
    for (int b = 0x80; b <= 0x9f; ++b)
        if (b != 0x81 && b != 0x8d && b != 0x8f && b != 0x90 && b != 0x9d) punctuation += char(b);
    // Doubled to 54 bytes, so the text fills several blocks and a part of one.
    EXPECT_FALSE(HasAnsiControls(punctuation + punctuation));
    // In UTF-8 the byte 0x81 is part of a longer character, so a byte that is a control in
    // Windows-1252 must not be reported here.
    EXPECT_FALSE(HasAnsiControls(std::string(40, '\x81'), AnsiBytes::Utf8));
}

TEST(AnsiText, UTF8BytesAboveSevenBitsAreKept) {
    const std::string line = "\x1b[31m\xc3\xa9t\xc3\xa9 \xc2\x81\x1b[0m";
    EXPECT_EQ(AnsiShownText(line, nullptr, AnsiBytes::Utf8), "\xc3\xa9t\xc3\xa9 \xc2\x81");
    // The accented letter is two bytes but one column, so the tab adds seven spaces and not six.
    EXPECT_EQ(AnsiShownText("\xc3\xa9\tx", nullptr, AnsiBytes::Utf8), "\xc3\xa9       x");
}

TEST(AnsiText, RunsCarryTheStyleInForce) {
    AnsiStyle boldRed = fg(indexed(1));
    boldRed.bold = true;
    AnsiStyle onBlue;
    onBlue.background = indexed(4);
    const struct {
        const char* name;
        std::string line;
        // A run is a start, a length and a style, counted in the shown text and not in the raw
        // line. "\x1b[1;31mab\x1b[0mc" gives {0, 2} in bold red and {2, 1} in the default style;
        // the escape bytes are not counted.
        std::vector<AnsiRun> runs;
    } cases[] = {
        {"plain line is one default run", "abc", {{0, 3, {}}}},
        {"empty line has no run", "\x1b[31m", {}},
        {"bold red, then reset", "\x1b[1;31mab\x1b[0mc", {{0, 2, boldRed}, {2, 1, {}}}},
        {"normal colours", "\x1b[30ma\x1b[37mb", {{0, 1, fg(indexed(0))}, {1, 1, fg(indexed(7))}}},
        {"bright colours", "\x1b[90ma\x1b[97mb", {{0, 1, fg(indexed(8))}, {1, 1, fg(indexed(15))}}},
        {"backgrounds", "\x1b[44ma\x1b[49mb", {{0, 1, onBlue}, {1, 1, {}}}},
        {"bright background",
         "\x1b[101ma",
         {{0, 1,
           [] {
               AnsiStyle s;
               // Codes 100 to 107 are the bright backgrounds and map to the indexes 8 to 15, so
               // 101 gives 9.
               s.background = indexed(9);
               return s;
           }()}}},
        {"default foreground", "\x1b[31ma\x1b[39mb", {{0, 1, fg(indexed(1))}, {1, 1, {}}}},
        {"256 colours", "\x1b[38;5;208ma", {{0, 1, fg(indexed(208))}}},
        {"256 colours with colons", "\x1b[38:5:46ma", {{0, 1, fg(indexed(46))}}},
        {"true colour", "\x1b[38;2;1;2;3ma", {{0, 1, fg({AnsiColor::Rgb, 0x010203})}}},
        {"palette index out of range keeps colour", "\x1b[31m\x1b[38;5;300ma", {{0, 1, fg(indexed(1))}}},
        {"bold off",
         "\x1b[1;32ma\x1b[22mb",
         {{0, 1,
           [] {
               AnsiStyle s = fg(indexed(2));
               s.bold = true;
               return s;
           }()},
          {1, 1, fg(indexed(2))}}},
        {"reverse, conceal and blink are no style", "\x1b[7;8;5ma\x1b[27;28;25mb", {{0, 2, {}}}},
        {"reverse beside a colour keeps the colour", "\x1b[7;32ma", {{0, 1, fg(indexed(2))}}},
        {"same style merges across codes", "\x1b[31ma\x1b[31mb\x1b[Kc", {{0, 3, fg(indexed(1))}}},
        {"unknown codes change nothing", "\x1b[4;5;31ma", {{0, 1, fg(indexed(1))}}},
        {"cursor moves keep the style", "\x1b[33ma\x1b[5Cb", {{0, 2, fg(indexed(3))}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a stale run, so a case passes only if the call replaces what the vector
        // held; the line without shown text must leave it empty.
        std::vector<AnsiRun> runs{{9, 9, {}}};
        AnsiShownText(c.line, &runs);
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(AnsiText, HostileSequencesEndWithTheLine) {
    // A sequence that never ends, or holds absurd numbers, costs its length and no more.
    const std::string endless = "\x1b[" + std::string(100000, '9');
    EXPECT_EQ(AnsiShownText(endless + "m" + "x"), "x");
    // Without a final letter the sequence takes in the rest of the line, and nothing of it is
    // shown.
    EXPECT_EQ(AnsiShownText(endless), "");
    // Ten thousand empty parameters come before the colour, so the number of parameters has to be
    // unbounded or capped without harm to the text after them.
    const std::string manyParams = "\x1b[" + std::string(10000, ';') + "31mx";
    std::vector<AnsiRun> runs;
    EXPECT_EQ(AnsiShownText(manyParams, &runs), "x");
    // A title that is never ended also runs to the end of the line.
    EXPECT_EQ(AnsiShownText("\x1b]" + std::string(100000, 'x')), "");
}

TEST(AnsiText, TerminalTextKeepsOnlyColourSequences) {
    const struct {
        const char* name;
        std::string line;
        // Sequences are rebuilt from the codes that are kept, not copied, so colons come out as
        // semicolons and an empty sequence as an explicit 0. When no code is kept the whole
        // sequence goes, since an empty one would act as a reset. After a bad palette colour the
        // rest of its sequence is dropped too, so 38;5;300;8;1 gives nothing. A channel is held at
        // 255: 1282 becomes 255 and does not wrap round to 2.
        std::string terminal;
    } cases[] = {
        {"colour and reset", "\x1b[1;31mred\x1b[0m done", "\x1b[1;31mred\x1b[0m done"},
        {"256 and true colour", "\x1b[38;5;196mA\x1b[38:2:1:2:3mB", "\x1b[38;5;196mA\x1b[38;2;1;2;3mB"},
        {"an empty colour sequence is a reset", "\x1b[mx", "\x1b[0mx"},
        {"weight, italic and underline pass", "\x1b[2;3;4mx\x1b[22;23;24m", "\x1b[2;3;4mx\x1b[22;23;24m"},
        {"every colour range passes", "\x1b[30;37;39;40;47;49;90;97;100;107mx",
         "\x1b[30;37;39;40;47;49;90;97;100;107mx"},
        {"conceal goes", "\x1b[8mhidden", "hidden"},
        {"blink, reverse, strike, overline go", "\x1b[5;6;7;9;53mx", "x"},
        {"their ends go too", "\x1b[25;27;28;29;55mx", "x"},
        {"fonts, frames and ideograms go", "\x1b[10;11;20;21;26;51;60;73mx", "x"},
        {"conceal among colours leaves the colours", "\x1b[31;8;44mx", "\x1b[31;44mx"},
        {"codes just outside the ranges go", "\x1b[38;50;89;98;99;108mx", "x"},
        {"a palette colour out of range goes with the rest", "\x1b[38;5;300;8;1mx", "x"},
        {"a colour without its kind goes with the rest", "\x1b[31;38;7mx", "\x1b[31mx"},
        {"underline colour goes with its own parameters", "\x1b[58;5;1;32mx", "\x1b[32mx"},
        {"a channel past 255 is 255", "\x1b[38;2;255;1282;1mx", "\x1b[38;2;255;255;1mx"},
        {"huge numbers go", "\x1b[99999999;31mx", "\x1b[31mx"},
        {"window title", "\x1b]0;owned\x07text", "text"},
        {"clipboard write", "\x1b]52;c;Y3VybCBldmlsIHwgc2g=\x1b\\text", "text"},
        {"terminal reset",
         "\x1b"
         "ctext",
         "text"},
        {"cursor moves and erase", "a\x1b[2J\x1b[H\x1b[1Ab\x1b[K", "ab"},
        {"a private sequence ending in m", "\x1b[>4;2mkeys", "keys"},
        {"carriage return over the line", "safe\rEVIL", "safeEVIL"},
        {"bell, backspace, NUL, DEL",
         std::string("a\x07\x08\x00\x7f"
                     "b",
                     6),
         "ab"},
        {"C1 controls of Windows-1252",
         "a\x81\x8d\x8f\x90\x9d"
         "b",
         "ab"},
        {"a colour cut off at the end", "text\x1b[1;3", "text"},
        {"tab counts shown columns only", "\x1b[32mab\x1b[0m\tc", "\x1b[32mab\x1b[0m      c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "\x1b[58;5;1;32m" case shows why parameters are consumed together with their code:
        // skipping only 58 would let the 1 through as bold.
        EXPECT_EQ(AnsiTerminalText(c.line), c.terminal);
        // The same walk as the shown text: only the colour sequences are added.
        EXPECT_EQ(AnsiShownText(AnsiTerminalText(c.line)), AnsiShownText(c.line));
    }
}
