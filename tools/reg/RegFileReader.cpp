// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFileReader.h"

#include "ConsoleText.h"
#include "KeyPathText.h"
#include "RegFileError.h"
#include "RegFileText.h"
#include "ToolError.h"
#include "ValueData.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryValue.h"
#include "platform/system/Win1252.h"

#include <QChar>
#include <QString>
#include <optional>

namespace {

// Parses registry editor text character by character and hands on one RegFileChange for each key
// or value line. Parser::run checks the header, then line() chooses a handler by the first
// character that is not a space. The handlers read through the end of their line before they call
// apply_, so a line that fails to parse hands on nothing. Three fields carry over between lines:
// unicode_ from the header, inKey_ from the last key line, and line_ for error messages.
const std::u32string kVersion5 = U"Windows Registry Editor Version 5.00";
const std::u32string kVersion4 = U"REGEDIT4";
// The longest key line a key of kMaxKeyDepth levels of kMaxKeyName characters can need.
constexpr size_t kMaxKeyLine = (kMaxKeyDepth + 1) * (kMaxKeyName + 1) + 4;
// Longer than any header, type prefix ("hex(ffffffff)"), dword or byte item can be.
constexpr size_t kMaxWord = 64;

// A line feed is excluded so that skipping or trimming spaces never runs into the next line. QChar
// takes a single 16-bit unit, hence the range check before the cast.
bool isSpace(char32_t c) {
    return c != '\n' && c <= 0xFFFF && QChar(char16_t(c)).isSpace();
}

std::u32string trimmed(std::u32string text) {
    while (!text.empty() && isSpace(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    return text.substr(start);
}

// Only ASCII letters change, which is enough for the type prefixes: "DWORD:" and "Hex:" are
// accepted too.
std::u32string lower(std::u32string text) {
    for (char32_t& c : text)
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return text;
}

std::string utf8(const std::u32string& text) {
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

// 1 to `digits` hexadecimal digits, nothing else.
std::optional<uint32_t> hexNumber(const std::u32string& text, size_t digits) {
    // Callers pass at most 8 digits, so the shifts below cannot overflow 32 bits. "1F" gives 1,
    // then 1 * 16 + 15 = 31.
    if (text.empty() || text.size() > digits) return std::nullopt;
    uint32_t number = 0;
    for (char32_t c : text) {
        const int digit = c >= '0' && c <= '9'   ? int(c - '0')
                          : c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
                          : c >= 'A' && c <= 'F' ? int(c - 'A' + 10)
                                                 : -1;
        if (digit < 0) return std::nullopt;
        number = number << 4 | uint32_t(digit);
    }
    return number;
}

class Parser {
public:
    Parser(QIODevice& in, const RegFileApply& apply) : text_(in), apply_(apply) {}

    void run() {
        // An overlong first line is cut at the limit instead of failing here; the comparison below
        // then gives the message about the header.
        const std::u32string header = trimmed(word(kMaxWord, U'\n'));
        if (header != kVersion5 && header != kVersion4)
            fail("not a registry file: the first line must be \"" + utf8(kVersion5) + "\" or \"" +
                 utf8(kVersion4) + "\"");
        // Decides in typedData whether hex data of text types is UTF-16 or single bytes.
        unicode_ = header == kVersion5;
        skipLine();
        while (text_.peek())
            line();
    }

private:
    // Names line_, the start of the current entry, even when reading has moved on to a
    // continuation line.
    [[noreturn]] void fail(const std::string& message) const { throw RegFileError(line_, message); }

    // The end of the file counts as a line end, so a last line without a line feed is read like
    // the others.
    bool atLineEnd() {
        const auto c = text_.peek();
        return !c || *c == '\n';
    }
    bool take(char32_t c) {
        if (text_.peek() != c) return false;
        text_.take();
        return true;
    }
    void skipSpaces() {
        while (text_.peek() && isSpace(*text_.peek()))
            text_.take();
    }
    void skipBlanks() {
        while (take(' ') || take('\t')) {
        }
    }
    void skipLine() {
        while (!atLineEnd())
            text_.take();
        text_.take();
    }
    void endLine(const char* otherwise) {
        skipSpaces();
        if (!atLineEnd()) fail(otherwise);
        text_.take();
    }

    // The characters up to the end of the line or `until`, which stays unread.
    std::u32string word(size_t limit, char32_t until, const char* tooLong = nullptr) {
        // Reading stops at limit characters, so a huge line cannot fill memory. With tooLong that
        // is an error; without it the rest stays unread for the caller to notice.
        std::u32string word;
        while (!atLineEnd() && text_.peek() != until) {
            if (word.size() == limit) {
                if (tooLong) fail(tooLong);
                break;
            }
            word += *text_.take();
        }
        return word;
    }

    char byte(char32_t c) const {
        const int byte = byteOfChar(c);
        if (byte < 0)
            fail(QString::asprintf("the character U+%04X cannot be stored (it is not in Windows-1252)",
                                   unsigned(c))
                     .toStdString());
        return char(byte);
    }
    std::string bytes(const std::u32string& text) const {
        std::string bytes;
        for (char32_t c : text)
            bytes += byte(c);
        return bytes;
    }

    void line() {
        line_ = text_.line();
        skipSpaces();
        if (atLineEnd()) {
            text_.take();
        } else if (text_.peek() == U';') {
            skipLine();
        } else if (text_.peek() == U'[') {
            keyLine();
        } else {
            // Value lines carry no key of their own. Before the first key line, or after a line
            // that deletes a key, there is none to put them in.
            if (!inKey_) fail("a value must follow the line of its key");
            valueLine();
        }
    }

    void keyLine() {
        // With the 512 levels and 255 characters named in the message, the limit is 513 * 256 + 4
        // = 131332 characters.
        const std::u32string text = trimmed(word(kMaxKeyLine, U'\n',
                                                 "a key line is longer than any key can be (at most 512 "
                                                 "levels deep, with names of at most 255 characters)"));
        text_.take();
        if (text.back() != ']') fail("a key line must end with \"]\"");
        const bool deletion = text.starts_with(U"[-");
        // Skips "[" or "[-"; the length below also drops the final "]". "[-HKCU\A]" leaves
        // "HKCU\A".
        const size_t start = deletion ? 2 : 1;
        std::vector<std::string> path;
        try {
            path = ParseKeyPath(bytes(text.substr(start, text.size() - start - 1)), true);
        } catch (const ToolError& error) {
            // The path was passed as Windows-1252 bytes and the message quotes it, so it is
            // converted for the console before it becomes a RegFileError.
            fail(ToConsole(error.Message()));
        }
        // The hive alone is a valid key to fill, so only its deletion is refused.
        if (deletion && path.empty()) fail("HKEY_CURRENT_USER itself cannot be deleted");
        inKey_ = !deletion;
        apply_({deletion ? RegFileChange::DeleteKey : RegFileChange::CreateKey,
                line_,
                std::move(path),
                {},
                0,
                {}});
    }

    void valueLine() {
        // valueName() reads from the text here, inside the initializer, so the "=" is next once
        // the change is built.
        RegFileChange change{RegFileChange::SetValue, line_, {}, valueName(), 0, {}};
        skipBlanks();
        if (!take('=')) fail("expected \"=\" after the value name");
        skipBlanks();
        if (text_.peek() == U'"') {
            change.type = REG_SZ;
            // One byte less than the maximum leaves room for the closing zero added next.
            change.data = quoted(kMaxValueBytes - 1, valueTooLong());
            change.data += '\0';
            endLine("unexpected text after the closing quote");
        } else {
            typedData(change);
        }
        apply_(change);
    }

    std::string valueName() {
        if (take('@')) return std::string();
        if (text_.peek() != U'"') fail("expected a value name in quotes, or @");
        return quoted(kMaxValueName, "a value name holds more than " + std::to_string(kMaxValueName) +
                                         " characters, the most a value name may hold");
    }

    // A string in quotes, where \\ and \" stand for \ and "; one longer than limit fails
    // with tooLong.
    std::string quoted(size_t limit, const std::string& tooLong) {
        // Both callers have already seen the opening quote, so this always consumes it.
        take('"');
        std::string bytes;
        for (;;) {
            if (atLineEnd()) fail("the closing quote is missing");
            char32_t c = *text_.take();
            if (c == '"') return bytes;
            if (c == '\\') {
                if (text_.peek() != U'\\' && text_.peek() != U'"')
                    fail("only \\\\ and \\\" may follow a backslash inside quotes");
                c = *text_.take();
            }
            // Tested before adding, so exactly limit characters are accepted. An escaped pair
            // counts as the one character it stands for.
            if (bytes.size() == limit) fail(tooLong);
            bytes += byte(c);
        }
    }

    static std::string valueTooLong() {
        return "the value holds more than " + std::to_string(kMaxValueBytes >> 20) +
               " MiB, the most a value may hold";
    }

    void typedData(RegFileChange& change) {
        const char* expected = "expected a string in quotes, dword:, hex:, hex(N): or -";
        // Stops at the colon or the line end; the colon's absence then singles out "-", the only
        // form without one.
        const std::u32string prefix = lower(trimmed(word(kMaxWord, U':', expected)));
        if (!take(':')) {
            if (prefix != U"-") fail(expected);
            change.kind = RegFileChange::DeleteValue;
            text_.take();
        } else if (prefix == U"dword") {
            const auto number = hexNumber(trimmed(word(kMaxWord, U'\n')), 8);
            // A word cut off at kMaxWord leaves characters on the line, which the second test
            // catches.
            if (!number || !atLineEnd()) fail("expected one to eight hexadecimal digits after dword:");
            text_.take();
            change.type = REG_DWORD;
            change.data = DwordBytes(*number);
        } else if (prefix == U"hex") {
            change.type = REG_BINARY;
            change.data = hexList(kMaxValueBytes);
        } else if (prefix.starts_with(U"hex(") && prefix.ends_with(U")")) {
            // Takes what lies between the brackets: "hex(7)" has 6 characters, so one from
            // position 4, giving type 7. "hex()" leaves an empty string, which hexNumber refuses.
            const auto type = hexNumber(prefix.substr(4, prefix.size() - 5), 8);
            if (!type) fail("expected a type number in hexadecimal in hex(...):");
            change.type = *type;
            const bool text = IsTextType(change.type);
            // Version 5.00 holds the text of those types in UTF-16LE, two bytes a character.
            change.data = hexList(unicode_ && text ? 2 * kMaxValueBytes : kMaxValueBytes);
            // Two bytes become one, so the doubled limit above still ends in at most
            // kMaxValueBytes.
            if (unicode_ && text) change.data = fromUtf16(change.data);
        } else {
            fail(expected);
        }
    }

    // Bytes in hexadecimal separated by commas; the list goes on over lines that end with a
    // backslash. The editor never writes a comma after the last byte; other tools do.
    std::string hexList(size_t limit) {
        std::string bytes;
        std::u32string item;
        for (;;) {
            if (atLineEnd()) break;
            const char32_t c = *text_.take();
            // A backslash with other text after it is not a continuation; it is added to the item,
            // which hexByte then refuses.
            if (c == '\\' && continuesOnNextLine()) continue;
            if (c == ',') {
                if (bytes.size() == limit) fail(valueTooLong());
                // An empty item between commas fails here, as in "01,,02"; only after the last
                // comma may nothing follow.
                bytes += hexByte(item);
                item.clear();
                continue;
            }
            // Blanks count towards this limit too, so a long run without a comma cannot grow the
            // item without bound.
            if (item.size() == kMaxWord) fail("'" + utf8(item) + "...' is not a byte in hexadecimal");
            item += c;
        }
        text_.take();
        // Nothing after the last comma (or no byte at all) adds no byte.
        if (trimmed(item).empty()) return bytes;
        // The last byte has no comma after it and so missed the check in the loop.
        if (bytes.size() == limit) fail(valueTooLong());
        bytes += hexByte(item);
        return bytes;
    }

    // After a backslash: true when only blanks follow it on its line, which then goes on
    // with the next line's text.
    bool continuesOnNextLine() {
        skipSpaces();
        if (text_.peek() != U'\n') return false;
        text_.take();
        // Continuation lines are usually indented; their leading spaces are not part of the next
        // byte.
        skipSpaces();
        return true;
    }

    char hexByte(const std::u32string& item) const {
        const auto byte = hexNumber(trimmed(item), 2);
        if (!byte) fail("'" + utf8(item) + "' is not a byte in hexadecimal");
        return char(*byte);
    }

    // Each pair has its low byte first: 41 00 is U+0041, and AC 20 is U+20AC, which Windows-1252
    // stores as 0x80. Units are not joined into surrogate pairs, as no character beyond U+FFFF
    // could be stored anyway.
    std::string fromUtf16(const std::string& units) const {
        if (units.size() % 2 != 0) fail("UTF-16 text must have an even number of bytes");
        std::string bytes;
        bytes.reserve(units.size() / 2);
        for (size_t i = 0; i < units.size(); i += 2)
            bytes += byte(char32_t(static_cast<unsigned char>(units[i]) |
                                   static_cast<unsigned char>(units[i + 1]) << 8));
        return bytes;
    }

    RegFileText text_;
    // Held by reference, so the callback must outlive the parser.
    const RegFileApply& apply_;
    bool unicode_ = false;
    // Whether the last key line named a key to fill (not one to delete).
    bool inKey_ = false;
    // The line the current key or value begins on, which an error names.
    int line_ = 1;
};

} // namespace

void ReadRegFile(QIODevice& in, const RegFileApply& apply) {
    // The parser lives only for this expression. An exception thrown by apply is not caught on the
    // way and ends the reading.
    Parser(in, apply).run();
}
