// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFileReader.h"

#include "KeyPathText.h"
#include "RegFileError.h"
#include "RegFileText.h"
#include "ToolError.h"
#include "platform/registry/RegistryValue.h"
#include "platform/system/Win1252.h"

#include <optional>

namespace {

const QString kVersion5 = "Windows Registry Editor Version 5.00";
const QString kVersion4 = "REGEDIT4";

// Parses one line of the file, already joined with its continuations. Value and its helpers move
// pos_ from left to right, so a reader parses one value and is then used up; errors go through
// Fail, which adds the line number.
class LineReader {
public:
    // unicode: the file is version 5.00, whose hex(1), hex(2) and hex(7) hold UTF-16LE.
    LineReader(const QString& text, int line, bool unicode) : text_(text), line_(line), unicode_(unicode) {}

    [[noreturn]] void Fail(const std::string& message) const { throw RegFileError(line_, message); }

    std::string Bytes(const QString& text) const {
        for (QChar c : text)
            if (!isWin1252(QString(c)))
                Fail(QString::asprintf("the character U+%04X cannot be stored (it is not in Windows-1252)",
                                       c.unicode())
                         .toStdString());
        return toBytes(text);
    }

    // Turns the ToolError of ParseKeyPath into a RegFileError, so that a bad path is reported with
    // its line. The RegFileError that Bytes may raise is no ToolError and passes the handler
    // unchanged.
    std::vector<std::string> KeyPath(const QString& path) const {
        try {
            return ParseKeyPath(Bytes(path), true);
        } catch (const ToolError& error) {
            Fail(error.what());
        }
    }

    RegFileChange Value(const std::vector<std::string>& key) {
        // ValueName runs inside this initializer and leaves pos_ just behind the name, which is
        // where the search for the equals sign starts.
        RegFileChange change{RegFileChange::SetValue, line_, key, ValueName(), 0, {}};
        SkipBlanks();
        if (!Take('=')) Fail("expected \"=\" after the value name");
        SkipBlanks();
        // A copy of the rest, taken without moving pos_: the quoted branch reads on from the
        // cursor, while TypedData works on the copy.
        const QString data = text_.mid(pos_).trimmed();
        if (data == "-") {
            change.kind = RegFileChange::DeleteValue;
        } else if (Peek('"')) {
            change.type = REG_SZ;
            // The stored string carries its terminating zero byte, so "ab" gives 61 62 00 and ""
            // gives a single 00.
            change.data = Bytes(Quoted()) + '\0';
            SkipBlanks();
            if (pos_ != text_.size()) Fail("unexpected text after the closing quote");
        } else {
            TypedData(data, change);
        }
        return change;
    }

private:
    bool Peek(QChar c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool Take(QChar c) {
        if (!Peek(c)) return false;
        ++pos_;
        return true;
    }
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }

    std::string ValueName() {
        // The name "" in quotes comes out empty as well, and so also means the default value.
        if (Take('@')) return std::string();
        if (!Peek('"')) Fail("expected a value name in quotes, or @");
        return Bytes(Quoted());
    }

    // A string in quotes, where \\ and \" stand for \ and ".
    QString Quoted() {
        Take('"');
        QString text;
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_++];
            if (c == '"') return text;
            if (c == '\\') {
                if (pos_ == text_.size() || (text_[pos_] != '\\' && text_[pos_] != '"'))
                    Fail("only \\\\ and \\\" may follow a backslash inside quotes");
                text += text_[pos_++];
            } else {
                text += c;
            }
        }
        Fail("the closing quote is missing");
    }

    void TypedData(const QString& data, RegFileChange& change) const {
        const QString lower = data.toLower();
        if (lower.startsWith("dword:")) {
            change.type = REG_DWORD;
            change.data = Dword(data.mid(6).trimmed());
        } else if (lower.startsWith("hex:")) {
            change.type = REG_BINARY;
            change.data = HexList(data.mid(4));
        } else if (lower.startsWith("hex(")) {
            const qsizetype close = data.indexOf("):");
            bool ok = false;
            // The digits start at index 4, behind "hex(", so these limits allow one to eight of
            // them, as many as 32 bits hold: "hex(7):" has close 5 and yields type 7. If "):" is
            // not found, close is -1 and ok stays false.
            const uint32_t type = close > 4 && close <= 12 ? data.mid(4, close - 4).toUInt(&ok, 16) : 0;
            if (!ok) Fail("expected a type number in hexadecimal in hex(...):");
            change.type = type;
            change.data = HexList(data.mid(close + 2));
            // The bytes of a REGEDIT4 file, and those of other types, are kept as listed.
            if (unicode_ && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ))
                change.data = FromUtf16(change.data);
        } else {
            Fail("expected a string in quotes, dword:, hex:, hex(N): or -");
        }
    }

    std::string Dword(const QString& digits) const {
        bool ok = false;
        // Longer text is refused by leaving ok false. Signs are tested apart because toUInt
        // accepts a leading plus.
        const uint32_t number = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        if (!ok || digits.startsWith('+') || digits.startsWith('-'))
            Fail("expected one to eight hexadecimal digits after dword:");
        // Low byte first, so dword:00000102 is stored as 02 01 00 00.
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = char(number >> (8 * i) & 0xFF);
        return bytes;
    }

    std::string HexList(const QString& list) const {
        std::string bytes;
        // Splitting an empty list would give one empty item, which fails below, so a bare "hex:"
        // is handled here as data of no bytes.
        if (list.trimmed().isEmpty()) return bytes;
        QStringList items = list.split(',');
        // The editor never writes a comma after the last byte; other tools do.
        if (items.size() > 1 && items.last().trimmed().isEmpty()) items.removeLast();
        for (const QString& item : items) {
            const QString digits = item.trimmed();
            bool ok = false;
            const uint32_t byte = digits.size() <= 2 ? digits.toUInt(&ok, 16) : 0;
            if (!ok || digits.startsWith('+') || digits.startsWith('-'))
                Fail("'" + item.toStdString() + "' is not a byte in hexadecimal");
            bytes.push_back(char(byte));
        }
        return bytes;
    }

    std::string FromUtf16(const std::string& units) const {
        // The loop reads the bytes in pairs, low byte first, and needs an even count. The pair 41
        // 00 becomes the character U+0041, which Bytes stores as the single byte 41.
        if (units.size() % 2 != 0) Fail("UTF-16 text must have an even number of bytes");
        QString text;
        for (size_t i = 0; i < units.size(); i += 2)
            text += QChar(char16_t(static_cast<unsigned char>(units[i]) |
                                   static_cast<unsigned char>(units[i + 1]) << 8));
        return Bytes(text);
    }

    QString text_;
    int line_;
    bool unicode_;
    qsizetype pos_ = 0;
};

bool isUnicodeHeader(const QStringList& lines) {
    const QString header = lines.isEmpty() ? QString() : lines.first().trimmed();
    if (header == kVersion5) return true;
    if (header == kVersion4) return false;
    throw RegFileError(1, "not a registry file: the first line must be \"" + kVersion5.toStdString() +
                              "\" or \"" + kVersion4.toStdString() + "\"");
}

} // namespace

std::vector<RegFileChange> ReadRegFile(const std::string& bytes) {
    const QStringList lines = RegFileLines(bytes);
    const bool unicode = isUnicodeHeader(lines);
    std::vector<RegFileChange> changes;
    // The key that following value lines belong to. It is unset before the first key line and
    // after a deletion, so a value there is refused.
    std::optional<std::vector<std::string>> key;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Counted from 1 and taken before continuations are joined, so an error in a long value
        // names the line where it begins.
        const int number = int(i + 1);
        QString text = lines[i].trimmed();
        if (text.isEmpty() || text.startsWith(';')) continue;
        if (text.startsWith('[')) {
            LineReader reader(text, number, unicode);
            if (!text.endsWith(']')) reader.Fail("a key line must end with \"]\"");
            const bool deletion = text.startsWith("[-");
            const std::vector<std::string> path = reader.KeyPath(text.mid(deletion ? 2 : 1).chopped(1));
            if (deletion && path.empty()) reader.Fail("HKEY_CURRENT_USER itself cannot be deleted");
            changes.push_back(
                {deletion ? RegFileChange::DeleteKey : RegFileChange::CreateKey, number, path, {}, 0, {}});
            key = deletion ? std::nullopt : std::optional(path);
            continue;
        }
        // Hex data goes on over lines that end with a backslash.
        while (text.endsWith('\\') && i + 1 < lines.size()) {
            text.chop(1);
            // Trimming drops the indentation, so "hex:01,\" followed by "  02" becomes
            // "hex:01,02". Advancing i here keeps the outer loop from reading the line again.
            text += lines[++i].trimmed();
        }
        LineReader reader(text, number, unicode);
        if (!key) reader.Fail("a value must follow the line of its key");
        changes.push_back(reader.Value(*key));
    }
    return changes;
}
