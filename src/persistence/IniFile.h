// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TIniFile: an INI file of sections of key=value lines. Section and key names are
// compared without regard to letter case. Reading a value removes one pair of quotes
// (' or ") that enclose it, as the Windows profile functions do. Changes are kept in
// memory until UpdateFile, which replaces the file as a whole, so a failed write
// leaves the old file intact.
#include <string>
#include <vector>

class TIniFile {
public:
    // A relative name is taken in the folder of the store file.
    explicit TIniFile(const std::string& fileName);

    const std::string& FileName() const { return path_; }

    // Every key=value of the section in file order (value as read); none when missing.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    // The values of the section in file order, as read.
    std::vector<std::string> ReadSectionData(const std::string& section) const;
    void EraseSection(const std::string& section);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Raises Exception "Unable to write to %s" (the file name) when it cannot be written.
    void UpdateFile();

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    Section* find(const std::string& section);
    const Section* find(const std::string& section) const;
    void load();

    std::string path_;
    std::vector<Section> sections_;
};
