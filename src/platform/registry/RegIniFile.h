// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRegIniFile: the INI-style accessor of the store. It has a current key; a section is
// a subkey of it, an ident a value in that subkey. All names are byte strings.
#include "platform/registry/RegistryValue.h"
#include "platform/system/Exception.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class RegistryStore;

// The toolkit's reading of a value, found or not, as ReadString and ReadInteger read it.
std::string StringOfValue(const std::optional<RegistryValue>& value, const std::string& ident,
                          const std::string& def);
int IntegerOfValue(const std::optional<RegistryValue>& value, const std::string& ident, int def);
// The value of that name in values, letter case ignored.
std::optional<RegistryValue> FindValue(const std::vector<RegistryValue>& values, const std::string& ident);

class TRegIniFile {
public:
    // Create on a path: opens path under HKEY_CURRENT_USER with full access, creating
    // missing keys; it becomes the current key. A leading backslash is dropped.
    // The store file is the one RegistryFilePath() names.
    explicit TRegIniFile(const std::string& path);
    // Close and free.
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    // Open subkey relative to the current key, creating it when canCreate; it becomes
    // the current key. False (and nothing raised) when it cannot be opened.
    bool OpenKey(const std::string& key, bool canCreate);
    // The current key's path below HKEY_CURRENT_USER, as stored ("Kolvenbra\SiTES").
    std::string CurrentPath() const;

    // Section or value missing: def. Else the stored text without its terminating zero,
    // whole (zero bytes inside kept). Raises "Invalid data type for '%s'" for a value
    // that is not a plain or expandable string. Creates nothing.
    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def);
    // The stored text as an integer; missing or not an integer: def. A 32-bit number
    // value gives its number; a value of any other type raises "Invalid data type for '%s'".
    int ReadInteger(const std::string& section, const std::string& ident, int def);
    // Creates the section when missing ("Failed to create key %s") and stores the text
    // plus a terminating zero as a string value ("Failed to set data for '%s'").
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    using TextValues = std::vector<std::pair<std::string, std::string>>;
    // WriteString for each ident and text in order, in one group of writes: the section
    // is found or created once, and no value has a group of its own. A failure raises
    // what WriteString would for that value and leaves the store as it was. No values:
    // nothing is written, and a missing section stays missing.
    void WriteStrings(const std::string& section, const TextValues& values);
    // Empties list, then appends every subkey name of the current key in the store's
    // order (case-insensitive alphabetical).
    void ReadSections(std::vector<std::string>& list);
    // Each value of section becomes "ident=text", merged into list (not emptied first):
    // a line whose text before its first "=" equals ident (case ignored) is replaced,
    // a new ident is appended, an empty text removes such a line and adds nothing.
    void ReadSectionValues(const std::string& section, std::vector<std::string>& list);
    // Names of the values of section, in creation order (empty when missing).
    std::vector<std::string> ReadSectionNames(const std::string& section);
    // The value itself, whatever its type; nothing when section or value is missing.
    std::optional<RegistryValue> ReadValue(const std::string& section, const std::string& ident);

    struct SectionValues {
        std::string name;
        std::vector<RegistryValue> values;
    };
    // Every subkey of the current key with its values, as ReadSections and
    // ReadSectionNames order them, in one pass and one read of the store.
    std::vector<SectionValues> ReadSectionsWithValues();
    // Deletes the subkey with everything below it, deepest first. Missing or empty: nothing.
    void EraseSection(const std::string& section);

    // Groups the writes until Commit into one transaction of the store; a group that is
    // not committed is rolled back when it ends, leaving the store as it was. A group of
    // Reads takes no write lock and sees the store as it was at its first read.
    class Transaction {
    public:
        enum Kind { Write, Read };
        explicit Transaction(TRegIniFile& reg, Kind kind = Write);
        ~Transaction();
        void Commit();

    private:
        TRegIniFile& reg_;
        bool done_ = false;
    };

private:
    std::shared_ptr<RegistryStore> store_;
    std::string current_;
};

// The store file: $ZEFRUN_REGISTRY when set, else $XDG_CONFIG_HOME/zefrun/registry.db
// (default ~/.config/zefrun/registry.db).
std::string RegistryFilePath();
