// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFileWriter.h"

#include "ConsoleText.h"
#include "KeyPathText.h"
#include "ToolError.h"
#include "platform/system/Win1252.h"

#include <QString>

namespace {

// The editor breaks hex data after the comma that brings a line to this many columns,
// going on after a backslash on the next line, indented by two blanks.
constexpr int kHexColumns = 77;
// Bytes that an exported string in quotes cannot hold: the format has no escape for them,
// and the five that Windows-1252 leaves unassigned are no text.
constexpr unsigned char kNotInQuotes[] = {0x00, '\r', '\n', 0x81, 0x8D, 0x8F, 0x90, 0x9D};

QString quoted(const std::string& bytes) {
    QString text = fromBytes(bytes);
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}

bool fitsInQuotes(const RegistryValue& value) {
    if (value.data.empty() || value.data.back() != '\0') return false;
    const std::string text = value.Text();
    for (unsigned char c : kNotInQuotes)
        if (text.find(char(c)) != std::string::npos) return false;
    return true;
}

// The text of a string type as the editor stores it in hex(1), hex(2) and hex(7): UTF-16LE.
std::string utf16(const std::string& bytes) {
    std::string units;
    for (QChar c : fromBytes(bytes)) {
        units.push_back(char(c.unicode() & 0xFF));
        units.push_back(char(c.unicode() >> 8));
    }
    return units;
}

QString hexData(QString line, const std::string& bytes) {
    qsizetype column = line.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        line += QString::asprintf("%02x", static_cast<unsigned char>(bytes[i]));
        if (i + 1 == bytes.size()) break;
        line += ',';
        column += 3;
        if (column >= kHexColumns) {
            line += "\\\n  ";
            column = 2;
        }
    }
    return line;
}

QString valueLine(const RegistryValue& value) {
    const QString name = value.name.empty() ? QString("@=") : quoted(value.name) + '=';
    if (value.type == REG_SZ && fitsInQuotes(value)) return name + quoted(value.Text());
    if (value.type == REG_DWORD && value.data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = number << 8 | static_cast<unsigned char>(value.data[size_t(i)]);
        return name + QString::asprintf("dword:%08x", number);
    }
    if (value.type == REG_BINARY) return hexData(name + "hex:", value.data);
    const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
    return hexData(name + QString::asprintf("hex(%x):", value.type), text ? utf16(value.data) : value.data);
}

void writeKey(RegistryStore& store, RegistryStore::KeyId key, QString& out) {
    const std::vector<std::string> path = store.KeyPath(key);
    out += '[' + fromBytes(FullKeyPath(path)) + "]\n";
    for (const auto& value : store.Values(key)) {
        if (value.name.find_first_of("\r\n") != std::string::npos)
            throw ToolError(kExitBadInput, "the name of a value of " + ToConsole(FullKeyPath(path)) +
                                               " holds a line break, which a registry file cannot hold");
        out += valueLine(value) + '\n';
    }
    out += '\n';
    for (const auto& sub : store.SubKeys(key))
        writeKey(store, sub.id, out);
}

} // namespace

std::string WriteRegFile(RegistryStore& store, RegistryStore::KeyId key) {
    QString out = "Windows Registry Editor Version 5.00\n\n";
    writeKey(store, key, out);
    return out.toUtf8().toStdString();
}
