// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/RegIniFile.h"

#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/StrToInt.h"

#include <cstring>
#include <iterator>
#include <unordered_map>

namespace {

std::string droppingLeadingBackslash(const std::string& path) {
    return !path.empty() && path.front() == '\\' ? path.substr(1) : path;
}

std::vector<std::string> below(const std::string& current, const std::string& section) {
    std::vector<std::string> path = SplitKeyPath(current);
    for (auto& name : SplitKeyPath(section))
        path.push_back(std::move(name));
    return path;
}

std::optional<int> integerOf(const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// Each value replaces the first line of its name (letter case ignored), an empty one
// takes that line out, and one no line names is added after them all, in the values'
// order. The values' names differ, so each line is found once, through an index of the
// lines' names made beforehand: a section is read at every start, and a walk of the list
// for each value would cost its size squared.
void mergeValues(std::vector<std::string>& list,
                 const std::vector<std::pair<std::string, std::string>>& values) {
    std::unordered_map<std::string, size_t> firstNamed;
    for (size_t i = list.size(); i-- > 0;)
        if (const size_t equals = list[i].find('='); equals != std::string::npos)
            firstNamed[FoldName(list[i].substr(0, equals))] = i;
    std::vector<bool> removed(list.size(), false);
    std::vector<std::string> added;
    for (const auto& [ident, text] : values) {
        const auto line = firstNamed.find(FoldName(ident));
        if (line == firstNamed.end()) {
            if (!text.empty()) added.push_back(ident + "=" + text);
        } else if (text.empty()) {
            removed[line->second] = true;
        } else {
            list[line->second] = ident + "=" + text;
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (removed[i]) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
    std::move(added.begin(), added.end(), std::back_inserter(list));
}

} // namespace

std::string StringOfValue(const std::optional<RegistryValue>& value, const std::string& ident,
                          const std::string& def) {
    if (!value) return def;
    if (!value->isString()) throw ERegistryException("Invalid data type for '" + ident + "'");
    return value->text();
}

// As the toolkit does: a string value is converted as text; a 32-bit number value is
// read as its number; other types are not integers of any kind.
int IntegerOfValue(const std::optional<RegistryValue>& value, const std::string& ident, int def) {
    if (!value) return def;
    if (value->isString()) return integerOf(value->text()).value_or(def);
    if (value->type == REG_DWORD && value->data.size() == sizeof(int32_t)) {
        int32_t number;
        std::memcpy(&number, value->data.data(), sizeof number);
        return number;
    }
    throw ERegistryException("Invalid data type for '" + ident + "'");
}

std::optional<RegistryValue> FindValue(const std::vector<RegistryValue>& values, const std::string& ident) {
    for (const auto& value : values)
        if (SameName(value.name, ident)) return value;
    return std::nullopt;
}

TRegIniFile::TRegIniFile(const std::string& path) : store_(RegistryStore::Open(RegistryFilePath())) {
    OpenKey(droppingLeadingBackslash(path), true);
}

TRegIniFile::~TRegIniFile() = default;

// The current key is a path, looked up at every use. A key that could not be created
// still becomes current: reads find nothing there and the next write creates it, so a
// failed open can never send later writes to the key that was current before.
bool TRegIniFile::OpenKey(const std::string& key, bool canCreate) {
    const std::vector<std::string> path = below(current_, key);
    try {
        auto found = store_->FindKey(RegistryStore::kRoot, path);
        if (!found && canCreate) found = store_->CreateKey(RegistryStore::kRoot, path);
        if (found) {
            current_ = JoinKeyPath(store_->KeyPath(*found));
            return true;
        }
    } catch (const ERegistryException&) {
        // Opening raises nothing, as the toolkit's does; a store that fails shows at the next write.
    }
    if (canCreate) current_ = JoinKeyPath(path);
    return false;
}

std::string TRegIniFile::CurrentPath() const {
    return current_;
}

std::optional<RegistryValue> TRegIniFile::ReadValue(const std::string& section, const std::string& ident) {
    auto key = store_->FindKey(RegistryStore::kRoot, below(current_, section));
    if (!key) return std::nullopt;
    return store_->Value(*key, ident);
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) {
    return StringOfValue(ReadValue(section, ident), ident, def);
}

int TRegIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) {
    return IntegerOfValue(ReadValue(section, ident), ident, def);
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
    WriteStrings(section, {{ident, value}});
}

void TRegIniFile::WriteStrings(const std::string& section, const TextValues& values) {
    // No value, no write: the section is not created for nothing.
    if (values.empty()) return;
    // A failure is told by the section while it is created, else by the value being written.
    bool creatingKey = false;
    const std::string* ident = &values.front().first;
    try {
        StoreTransaction transaction(*store_);
        creatingKey = true;
        const RegistryStore::KeyId key = store_->CreateKey(RegistryStore::kRoot, below(current_, section));
        creatingKey = false;
        std::string data;
        for (const auto& [name, value] : values) {
            ident = &name;
            // A string value is stored with its terminating zero.
            data.assign(value);
            data += '\0';
            store_->PutValue(key, name, REG_SZ, data);
        }
        transaction.Commit();
    } catch (const ERegistryException&) {
        if (creatingKey) throw ERegistryException("Failed to create key " + section);
        throw ERegistryException("Failed to set data for '" + *ident + "'");
    }
}

void TRegIniFile::ReadSections(std::vector<std::string>& list) {
    list.clear();
    auto key = store_->FindKey(RegistryStore::kRoot, SplitKeyPath(current_));
    if (!key) return;
    for (auto& sub : store_->SubKeys(*key))
        list.push_back(std::move(sub.name));
}

void TRegIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& list) {
    auto key = store_->FindKey(RegistryStore::kRoot, below(current_, section));
    if (!key) return;
    // Every value is read before the list is touched: a value of the wrong type leaves
    // the list as it was.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto& value : store_->Values(*key)) {
        if (!value.isString()) throw ERegistryException("Invalid data type for '" + value.name + "'");
        pairs.emplace_back(std::move(value.name), value.text());
    }
    mergeValues(list, pairs);
}

std::vector<std::string> TRegIniFile::ReadSectionNames(const std::string& section) {
    std::vector<std::string> names;
    auto key = store_->FindKey(RegistryStore::kRoot, below(current_, section));
    if (!key) return names;
    for (auto& value : store_->Values(*key))
        names.push_back(std::move(value.name));
    return names;
}

std::vector<TRegIniFile::SectionValues> TRegIniFile::ReadSectionsWithValues() {
    std::vector<SectionValues> sections;
    StoreTransaction snapshot(*store_, StoreTransaction::Read);
    if (auto key = store_->FindKey(RegistryStore::kRoot, SplitKeyPath(current_)))
        for (auto& sub : store_->SubKeysWithValues(*key))
            sections.push_back({std::move(sub.key.name), std::move(sub.values)});
    snapshot.Commit();
    return sections;
}

void TRegIniFile::EraseSection(const std::string& section) {
    // An empty name names no subkey; it must never erase the current key itself.
    if (SplitKeyPath(section).empty()) return;
    auto key = store_->FindKey(RegistryStore::kRoot, below(current_, section));
    if (!key) return;
    try {
        store_->DeleteKey(*key);
    } catch (const ERegistryException&) {
        throw ERegistryException("Failed to delete key " + section);
    }
}

TRegIniFile::Transaction::Transaction(TRegIniFile& reg, Kind kind) : reg_(reg) {
    if (kind == Read)
        reg_.store_->BeginRead();
    else
        reg_.store_->Begin();
}

TRegIniFile::Transaction::~Transaction() {
    if (!done_) reg_.store_->Rollback();
}

void TRegIniFile::Transaction::Commit() {
    done_ = true;
    reg_.store_->Commit();
}
