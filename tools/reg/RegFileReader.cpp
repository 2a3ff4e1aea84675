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

const std::u32string kVersion5 = U"Windows Registry Editor Version 5.00";
const std::u32string kVersion4 = U"REGEDIT4";
// The longest key line a key of kMaxKeyDepth levels of kMaxKeyName characters can need.
constexpr size_t kMaxKeyLine = (kMaxKeyDepth + 1) * (kMaxKeyName + 1) + 4;
// Longer than any header, type prefix ("hex(ffffffff)"), dword or byte item can be.
constexpr size_t kMaxWord = 64;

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

    void Run() {
        const std::u32string header = trimmed(Word(kMaxWord, U'\n'));
        if (header != kVersion5 && header != kVersion4)
            Fail("not a registry file: the first line must be \"" + utf8(kVersion5) + "\" or \"" +
                 utf8(kVersion4) + "\"");
        unicode_ = header == kVersion5;
        SkipLine();
        while (text_.Peek())
            Line();
    }

private:
    [[noreturn]] void Fail(const std::string& message) const { throw RegFileError(line_, message); }

    bool AtLineEnd() {
        const auto c = text_.Peek();
        return !c || *c == '\n';
    }
    bool Take(char32_t c) {
        if (text_.Peek() != c) return false;
        text_.Take();
        return true;
    }
    void SkipSpaces() {
        while (text_.Peek() && isSpace(*text_.Peek()))
            text_.Take();
    }
    void SkipBlanks() {
        while (Take(' ') || Take('\t')) {
        }
    }
    void SkipLine() {
        while (!AtLineEnd())
            text_.Take();
        text_.Take();
    }
    void EndLine(const char* otherwise) {
        SkipSpaces();
        if (!AtLineEnd()) Fail(otherwise);
        text_.Take();
    }

    // The characters up to the end of the line or `until`, which stays unread.
    std::u32string Word(size_t limit, char32_t until, const char* tooLong = nullptr) {
        std::u32string word;
        while (!AtLineEnd() && text_.Peek() != until) {
            if (word.size() == limit) {
                if (tooLong) Fail(tooLong);
                break;
            }
            word += *text_.Take();
        }
        return word;
    }

    char Byte(char32_t c) const {
        const int byte = byteOfChar(c);
        if (byte < 0)
            Fail(QString::asprintf("the character U+%04X cannot be stored (it is not in Windows-1252)",
                                   unsigned(c))
                     .toStdString());
        return char(byte);
    }
    std::string Bytes(const std::u32string& text) const {
        std::string bytes;
        for (char32_t c : text)
            bytes += Byte(c);
        return bytes;
    }

    void Line() {
        line_ = text_.Line();
        SkipSpaces();
        if (AtLineEnd()) {
            text_.Take();
        } else if (text_.Peek() == U';') {
            SkipLine();
        } else if (text_.Peek() == U'[') {
            KeyLine();
        } else {
            if (!inKey_) Fail("a value must follow the line of its key");
            ValueLine();
        }
    }

    void KeyLine() {
        const std::u32string text = trimmed(Word(kMaxKeyLine, U'\n',
                                                 "a key line is longer than any key can be (at most 512 "
                                                 "levels deep, with names of at most 255 characters)"));
        text_.Take();
        if (text.back() != ']') Fail("a key line must end with \"]\"");
        const bool deletion = text.starts_with(U"[-");
        const size_t start = deletion ? 2 : 1;
        std::vector<std::string> path;
        try {
            path = ParseKeyPath(Bytes(text.substr(start, text.size() - start - 1)), true);
        } catch (const ToolError& error) {
            Fail(ToConsole(error.Message()));
        }
        if (deletion && path.empty()) Fail("HKEY_CURRENT_USER itself cannot be deleted");
        inKey_ = !deletion;
        apply_({deletion ? RegFileChange::DeleteKey : RegFileChange::CreateKey,
                line_,
                std::move(path),
                {},
                0,
                {}});
    }

    void ValueLine() {
        RegFileChange change{RegFileChange::SetValue, line_, {}, ValueName(), 0, {}};
        SkipBlanks();
        if (!Take('=')) Fail("expected \"=\" after the value name");
        SkipBlanks();
        if (text_.Peek() == U'"') {
            change.type = REG_SZ;
            change.data = Quoted(kMaxValueBytes - 1, ValueTooLong());
            change.data += '\0';
            EndLine("unexpected text after the closing quote");
        } else {
            TypedData(change);
        }
        apply_(change);
    }

    std::string ValueName() {
        if (Take('@')) return std::string();
        if (text_.Peek() != U'"') Fail("expected a value name in quotes, or @");
        return Quoted(kMaxValueName, "a value name holds more than " + std::to_string(kMaxValueName) +
                                         " characters, the most a value name may hold");
    }

    // A string in quotes, where \\ and \" stand for \ and "; one longer than limit fails
    // with tooLong.
    std::string Quoted(size_t limit, const std::string& tooLong) {
        Take('"');
        std::string bytes;
        for (;;) {
            if (AtLineEnd()) Fail("the closing quote is missing");
            char32_t c = *text_.Take();
            if (c == '"') return bytes;
            if (c == '\\') {
                if (text_.Peek() != U'\\' && text_.Peek() != U'"')
                    Fail("only \\\\ and \\\" may follow a backslash inside quotes");
                c = *text_.Take();
            }
            if (bytes.size() == limit) Fail(tooLong);
            bytes += Byte(c);
        }
    }

    static std::string ValueTooLong() {
        return "the value holds more than " + std::to_string(kMaxValueBytes >> 20) +
               " MiB, the most a value may hold";
    }

    void TypedData(RegFileChange& change) {
        const char* expected = "expected a string in quotes, dword:, hex:, hex(N): or -";
        const std::u32string prefix = lower(trimmed(Word(kMaxWord, U':', expected)));
        if (!Take(':')) {
            if (prefix != U"-") Fail(expected);
            change.kind = RegFileChange::DeleteValue;
            text_.Take();
        } else if (prefix == U"dword") {
            const auto number = hexNumber(trimmed(Word(kMaxWord, U'\n')), 8);
            if (!number || !AtLineEnd()) Fail("expected one to eight hexadecimal digits after dword:");
            text_.Take();
            change.type = REG_DWORD;
            change.data = DwordBytes(*number);
        } else if (prefix == U"hex") {
            change.type = REG_BINARY;
            change.data = HexList(kMaxValueBytes);
        } else if (prefix.starts_with(U"hex(") && prefix.ends_with(U")")) {
            const auto type = hexNumber(prefix.substr(4, prefix.size() - 5), 8);
            if (!type) Fail("expected a type number in hexadecimal in hex(...):");
            change.type = *type;
            const bool text = IsTextType(change.type);
            // Version 5.00 holds the text of those types in UTF-16LE, two bytes a character.
            change.data = HexList(unicode_ && text ? 2 * kMaxValueBytes : kMaxValueBytes);
            if (unicode_ && text) change.data = FromUtf16(change.data);
        } else {
            Fail(expected);
        }
    }

    // Bytes in hexadecimal separated by commas; the list goes on over lines that end with a
    // backslash. The editor never writes a comma after the last byte; other tools do.
    std::string HexList(size_t limit) {
        std::string bytes;
        std::u32string item;
        for (;;) {
            if (AtLineEnd()) break;
            const char32_t c = *text_.Take();
            if (c == '\\' && ContinuesOnNextLine()) continue;
            if (c == ',') {
                if (bytes.size() == limit) Fail(ValueTooLong());
                bytes += HexByte(item);
                item.clear();
                continue;
            }
            if (item.size() == kMaxWord) Fail("'" + utf8(item) + "...' is not a byte in hexadecimal");
            item += c;
        }
        text_.Take();
        // Nothing after the last comma (or no byte at all) adds no byte.
        if (trimmed(item).empty()) return bytes;
        if (bytes.size() == limit) Fail(ValueTooLong());
        bytes += HexByte(item);
        return bytes;
    }

    // After a backslash: true when only blanks follow it on its line, which then goes on
    // with the next line's text.
    bool ContinuesOnNextLine() {
        SkipSpaces();
        if (text_.Peek() != U'\n') return false;
        text_.Take();
        SkipSpaces();
        return true;
    }

    char HexByte(const std::u32string& item) const {
        const auto byte = hexNumber(trimmed(item), 2);
        if (!byte) Fail("'" + utf8(item) + "' is not a byte in hexadecimal");
        return char(*byte);
    }

    std::string FromUtf16(const std::string& units) const {
        if (units.size() % 2 != 0) Fail("UTF-16 text must have an even number of bytes");
        std::string bytes;
        bytes.reserve(units.size() / 2);
        for (size_t i = 0; i < units.size(); i += 2)
            bytes += Byte(char32_t(static_cast<unsigned char>(units[i]) |
                                   static_cast<unsigned char>(units[i + 1]) << 8));
        return bytes;
    }

    RegFileText text_;
    const RegFileApply& apply_;
    bool unicode_ = false;
    // Whether the last key line named a key to fill (not one to delete).
    bool inKey_ = false;
    // The line the current key or value begins on, which an error names.
    int line_ = 1;
};

} // namespace

void ReadRegFile(QIODevice& in, const RegFileApply& apply) {
    Parser(in, apply).Run();
}
