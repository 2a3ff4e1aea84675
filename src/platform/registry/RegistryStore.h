// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The store that stands in for the registry: a tree of keys below HKEY_CURRENT_USER with
// typed values, kept in one SQLite file. Names keep the case they were created with and
// are looked up without regard to it; subkeys list in case-insensitive order, values in
// the order they were created.
//
// Every change runs in a transaction. Begin/Commit nest: an inner group joins the outer
// one (an inner group that is rolled back undoes only its own changes). Writers take the
// file's write lock at once and wait up to ten seconds for another process holding it.
#include "platform/registry/RegistryValue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
class SqliteStatement;

class RegistryStore {
public:
    using KeyId = int64_t;
    // HKEY_CURRENT_USER itself.
    static constexpr KeyId kRoot = 1;

    struct SubKey {
        KeyId id;
        std::string name;
    };
    struct SubKeyValues {
        SubKey key;
        std::vector<RegistryValue> values;
    };

    // The store of file, shared by every user in this process while any holds it. Creates
    // the file (mode 0600) and its folder when missing. A file that is not a store, or is
    // damaged or unreadable, raises ERegistryException naming it and is left untouched.
    static std::shared_ptr<RegistryStore> Open(const std::string& file);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::string& File() const { return file_; }

    // Store failures below raise ERegistryException with the store's message.
    std::optional<KeyId> FindKey(KeyId from, const std::vector<std::string>& path);
    // Creates the missing keys of path (raising for a name that IsValidKeyName refuses,
    // and for a key that would lie more than kMaxKeyDepth levels deep).
    KeyId CreateKey(KeyId from, const std::vector<std::string>& path);
    // The names from below the root down to key, as stored.
    std::vector<std::string> KeyPath(KeyId key);
    std::vector<SubKey> SubKeys(KeyId key);
    // Every subkey of key with its values, in one query: the subkeys as SubKeys orders
    // them, each one's values as Values does.
    std::vector<SubKeyValues> SubKeysWithValues(KeyId key);
    // Deletes key with everything below it. The root cannot be deleted.
    void DeleteKey(KeyId key);

    std::vector<RegistryValue> Values(KeyId key);
    // The values as Values orders them, handed to use one at a time: for a reader of
    // values of any size.
    void ForEachValue(KeyId key, const std::function<void(const RegistryValue&)>& use);
    std::optional<RegistryValue> Value(KeyId key, const std::string& name);
    // Replaces the type and bytes of a value of that name (which keeps its spelling and its
    // place in the order) or appends a new one. Raises for data of more than kMaxValueBytes.
    void SetValue(KeyId key, const std::string& name, uint32_t type, const std::string& data);
    // SetValue without a group of its own, for a caller that writes many values in the
    // group it has begun: no savepoint per value.
    void PutValue(KeyId key, const std::string& name, uint32_t type, const std::string& data);
    bool DeleteValue(KeyId key, const std::string& name);

    void Begin();
    // A group of reads only: until its Commit they see the store as it was at the first
    // of them, and no write lock is taken. Within another group it joins that one.
    void BeginRead();
    void Commit();
    void Rollback();

    // Copies every change of the write-ahead log into the file and empties the log, so
    // that the file alone holds no page a committed change replaced (deleted content is
    // zeroed as it goes: secure_delete is on for every connection). Waits for nobody:
    // false when another connection's open transaction still needs pages of the log; try
    // again once it has ended. Called outside any group of this store.
    bool CheckpointLog();

    // Called, on the waiting thread, once a write that finds the file locked by another
    // process has waited for it for after (at once by default): a short wait needs no
    // word. The default tells stderr. Returns the notice it replaces.
    using WaitNotice = std::function<void(const std::string& file)>;
    static WaitNotice SetWaitNotice(WaitNotice notice,
                                    std::chrono::milliseconds after = std::chrono::milliseconds::zero());

private:
    explicit RegistryStore(std::string file);
    void Connect();
    void Migrate();
    // Begins a group: outermost when none is open, else a savepoint in the one open.
    void BeginGroup(const char* outermost);
    // The levels from the root down to key.
    size_t Depth(KeyId key);
    static int OnBusy(void* self, int count);
    std::string Failure(const std::string& what) const;

    std::string file_;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    std::chrono::steady_clock::time_point waitStart_;
    bool waitTold_ = false;
    struct Statements;
    std::unique_ptr<Statements> st_;
};

// Begins a group on construction (of reads only, as BeginRead, for Read); rolls it back
// at the end unless committed.
class StoreTransaction {
public:
    enum Kind { Write, Read };
    explicit StoreTransaction(RegistryStore& store, Kind kind = Write);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;
    void Commit();

private:
    RegistryStore& store_;
    bool done_ = false;
};
