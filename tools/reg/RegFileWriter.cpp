// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFileWriter.h"

#include "ConsoleText.h"
#include "KeyPathText.h"
#include "ToolError.h"
#include "platform/system/Win1252.h"

#include <QString>
#include <algorithm>
#include <cstdio>

namespace {

// The editor breaks hex data after the comma that brings a line to this many columns,
// going on after a backslash on the next line, indented by two blanks.
constexpr size_t kHexColumns = 77;
// Bytes that an exported string in quotes cannot hold: the format has no escape for them,
// and the five that Windows-1252 leaves unassigned are no text.
constexpr unsigned char kNotInQuotes[] = {0x00, '\r', '\n', 0x81, 0x8D, 0x8F, 0x90, 0x9D};
// Text is handed on in pieces of about this size.
constexpr size_t kPieceBytes = 64 * 1024;

bool fitsInQuotes(const RegistryValue& value) {
    if (value.data.empty() || value.data.back() != '\0') return false;
    const std::string_view text(value.data.data(), value.data.size() - 1);
    for (unsigned char c : kNotInQuotes)
        if (text.find(char(c)) != std::string_view::npos) return false;
    return true;
}

class Writer {
public:
    Writer(RegistryStore& store, const RegFileWrite& write) : store_(store), write_(write) {}

    void run(RegistryStore::KeyId top) {
        // The byte order mark of UTF-16LE, which a file of this header is in.
        write_("\xFF\xFE");
        put("Windows Registry Editor Version 5.00\n\n");
        std::string path;
        appendUtf8(path, FullKeyPath(store_.KeyPath(top)));
        writeKey(top, path);
        // Depth first without recursion, so no depth of keys can exhaust the stack.
        struct Level {
            std::vector<RegistryStore::SubKey> keys;
            size_t next;
            size_t pathLength; // of the key these are the subkeys of
        };
        std::vector<Level> levels;
        levels.push_back({store_.SubKeys(top), 0, path.size()});
        while (!levels.empty()) {
            Level& level = levels.back();
            if (level.next == level.keys.size()) {
                levels.pop_back();
                continue;
            }
            const RegistryStore::SubKey& sub = level.keys[level.next++];
            path.resize(level.pathLength);
            appendUtf8(path += '\\', sub.name);
            writeKey(sub.id, path);
            levels.push_back({store_.SubKeys(sub.id), 0, path.size()});
        }
        flush();
    }

private:
    // Windows-1252 bytes as UTF-8 onto text.
    static void appendUtf8(std::string& text, std::string_view bytes) {
        for (char b : bytes) {
            const char16_t c = charOfByte(static_cast<unsigned char>(b));
            if (c < 0x80) {
                text += char(c);
            } else if (c < 0x800) {
                text += char(0xC0 | c >> 6);
                text += char(0x80 | (c & 0x3F));
            } else {
                text += char(0xE0 | c >> 12);
                text += char(0x80 | (c >> 6 & 0x3F));
                text += char(0x80 | (c & 0x3F));
            }
        }
    }

    void put(std::string_view text) {
        out_ += text;
        if (out_.size() >= kPieceBytes) flush();
    }

    // The text gathered, whole characters of UTF-8, handed on as UTF-16LE.
    void flush() {
        const QString text = QString::fromUtf8(out_.data(), qsizetype(out_.size()));
        std::string bytes;
        bytes.reserve(size_t(text.size()) * 2);
        for (const QChar c : text) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        write_(bytes);
        out_.clear();
    }

    // Windows-1252 bytes onto the output as UTF-8.
    void putText(std::string_view bytes) {
        for (size_t start = 0; start < bytes.size(); start += kPieceBytes) {
            appendUtf8(out_, bytes.substr(start, kPieceBytes));
            put({});
        }
    }

    // "text" with \ and " escaped; the characters it takes on its line are counted into column.
    void quoted(std::string_view bytes, size_t& column) {
        put("\"");
        column += 2 + bytes.size();
        for (size_t start = 0;;) {
            const size_t special = std::min(bytes.find_first_of("\\\"", start), bytes.size());
            putText(bytes.substr(start, special - start));
            if (special == bytes.size()) break;
            put("\\");
            putText(bytes.substr(special, 1));
            ++column;
            start = special + 1;
        }
        put("\"");
    }

    void writeKey(RegistryStore::KeyId key, const std::string& path) {
        put("[" + path + "]\n");
        store_.ForEachValue(key, [&](const RegistryValue& value) {
            if (value.name.find_first_of("\r\n") != std::string::npos)
                throw ToolError(kExitBadInput, "the name of a value of " +
                                                   ToConsole(FullKeyPath(store_.KeyPath(key))) +
                                                   " holds a line break, which a registry file cannot hold");
            writeValue(value);
        });
        put("\n");
    }

    void writeValue(const RegistryValue& value) {
        size_t column = 0;
        if (value.name.empty()) {
            put("@");
            column = 1;
        } else {
            quoted(value.name, column);
        }
        put("=");
        ++column;
        char number[32];
        if (value.type == REG_SZ && fitsInQuotes(value)) {
            quoted(std::string_view(value.data.data(), value.data.size() - 1), column);
        } else if (value.type == REG_DWORD && value.data.size() == 4) {
            uint32_t dword = 0;
            for (int i = 3; i >= 0; --i)
                dword = dword << 8 | static_cast<unsigned char>(value.data[size_t(i)]);
            std::snprintf(number, sizeof number, "dword:%08x", dword);
            put(number);
        } else if (value.type == REG_BINARY) {
            put("hex:");
            hex(value.data, false, column + 4);
        } else {
            const int length = std::snprintf(number, sizeof number, "hex(%x):", value.type);
            put(number);
            hex(value.data, IsTextType(value.type), column + size_t(length));
        }
        put("\n");
    }

    // The bytes in hexadecimal; as UTF-16LE, two bytes a character, for the text of a
    // string type, as the editor stores it.
    void hex(const std::string& data, bool utf16, size_t column) {
        const size_t count = utf16 ? 2 * data.size() : data.size();
        constexpr char kDigits[] = "0123456789abcdef";
        for (size_t i = 0; i < count; ++i) {
            unsigned byte = static_cast<unsigned char>(data[utf16 ? i / 2 : i]);
            if (utf16) byte = i % 2 == 0 ? charOfByte(byte) & 0xFF : charOfByte(byte) >> 8;
            const char digits[2] = {kDigits[byte >> 4], kDigits[byte & 0xF]};
            put(std::string_view(digits, 2));
            if (i + 1 == count) break;
            put(",");
            column += 3;
            if (column >= kHexColumns) {
                put("\\\n  ");
                column = 2;
            }
        }
    }

    RegistryStore& store_;
    const RegFileWrite& write_;
    std::string out_;
};

} // namespace

void WriteRegFile(RegistryStore& store, RegistryStore::KeyId key, const RegFileWrite& write) {
    Writer(store, write).run(key);
}
