// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/IniFile.h"

#include "platform/registry/RegIniFile.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <strings.h>

namespace {

// Loads an INI file into a list of sections, serves reads and edits from that list, and writes the
// whole list back on request. The constructor resolves the name and fills sections_ through load;
// find then matches names for the readers and for WriteString. Values are held with their quotes
// and lose them only in what the readers return, so a save keeps them. Comments and lines outside
// a section are not taken into the list, so they are absent from what UpdateFile writes.
bool sameText(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The length test keeps a lone quote from counting as both opening and closing; of several nested
// pairs only the outer one goes.
std::string unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string resolve(const std::string& fileName) {
    const QString name = QString::fromLocal8Bit(fileName.c_str());
    if (QFileInfo(name).isAbsolute()) return fileName;
    const QString folder = QFileInfo(QString::fromLocal8Bit(RegistryFilePath().c_str())).absolutePath();
    return QDir(folder).filePath(name).toLocal8Bit().toStdString();
}

} // namespace

TIniFile::TIniFile(const std::string& fileName) : path_(resolve(fileName)) {
    load();
}

void TIniFile::load() {
    QFile file(QString::fromLocal8Bit(path_.c_str()));
    // A file that cannot be opened is no error here: the list stays empty, as for a new file.
    if (!file.open(QIODevice::ReadOnly)) return;
    // An index, not a pointer: later sections move the list.
    size_t current = std::string::npos;
    while (!file.atEnd()) {
        const std::string line = trim(file.readLine().toStdString());
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = trim(line.substr(1, line.size() - 2));
            // A section name met again continues the earlier section, so find, which stops at the
            // first match, still reaches all of its entries.
            const Section* known = find(name);
            current = known ? size_t(known - sections_.data()) : sections_.size();
            if (!known) sections_.push_back(Section{name, {}});
            continue;
        }
        // The first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
        const size_t eq = line.find('=');
        if (current == std::string::npos || eq == std::string::npos) continue;
        sections_[current].entries.push_back({trim(line.substr(0, eq)), trim(line.substr(eq + 1))});
    }
}

TIniFile::Section* TIniFile::find(const std::string& section) {
    for (auto& s : sections_)
        if (sameText(s.name, section)) return &s;
    return nullptr;
}

const TIniFile::Section* TIniFile::find(const std::string& section) const {
    for (const auto& s : sections_)
        if (sameText(s.name, section)) return &s;
    return nullptr;
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const {
    std::vector<std::string> lines;
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            lines.push_back(e.key + "=" + unquote(e.value));
    return lines;
}

std::vector<std::string> TIniFile::ReadSectionData(const std::string& section) const {
    std::vector<std::string> values;
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            values.push_back(unquote(e.value));
    return values;
}

void TIniFile::EraseSection(const std::string& section) {
    std::erase_if(sections_, [&](const Section& s) { return sameText(s.name, section); });
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = find(section);
    if (!s) s = &sections_.emplace_back(Section{section, {}});
    // Only the first entry of that key changes, in its place; a key not found goes to the end of
    // the section.
    for (auto& e : s->entries) {
        if (sameText(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

void TIniFile::UpdateFile() {
    std::string text;
    for (const auto& s : sections_) {
        if (!text.empty()) text += "\n";
        text += "[" + s.name + "]\n";
        for (const auto& e : s.entries)
            text += e.key + "=" + e.value + "\n";
    }
    const QString name = QString::fromLocal8Bit(path_.c_str());
    // The result needs no check: without the folder the open below fails and raises the error.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw Exception("Unable to write to " + path_);
}
