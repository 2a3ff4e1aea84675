// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/RegistryStore.h"

#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/SqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Counted from the first failed try for a lock, as OnBusy measures it.
constexpr auto kBusyTimeout = std::chrono::seconds(10);
// With its terminating zero this is 16 bytes, the full length of the text that starts an SQLite
// file, so sizeof is the length to read and compare.
constexpr char kSqliteMagic[] = "SQLite format 3";

// A file that is readable but not this program's store to use.
class Refusal : public ERegistryException {
public:
    using ERegistryException::ERegistryException;
};

std::mutex& storesMutex() {
    static std::mutex mutex;
    return mutex;
}

// The stores now open, by normalised path. The pointers are weak, so the map keeps no database
// open: it closes when its last user lets go. Use it with storesMutex held.
std::map<std::string, std::weak_ptr<RegistryStore>>& openStores() {
    static std::map<std::string, std::weak_ptr<RegistryStore>> stores;
    return stores;
}

std::chrono::milliseconds& waitNoticeAfter() {
    static std::chrono::milliseconds after = std::chrono::milliseconds::zero();
    return after;
}

RegistryStore::WaitNotice& waitNotice() {
    static RegistryStore::WaitNotice notice = [](const std::string& file) {
        std::fprintf(stderr, "Waiting for %s: another program is writing to it\n", file.c_str());
    };
    return notice;
}

// One step per schema version: step i turns version i into version i + 1.
using MigrationStep = void (*)(sqlite3* db);

void createFirstSchema(sqlite3* db) {
    SqliteExec(db, "CREATE TABLE keys ("
                   " id INTEGER PRIMARY KEY,"
                   " parent INTEGER REFERENCES keys(id),"
                   " name BLOB NOT NULL,"
                   " fold BLOB NOT NULL)");
    // Makes a name unique among the subkeys of one key whatever its letter case, and serves both
    // the lookup by name and the listing in fold order.
    SqliteExec(db, "CREATE UNIQUE INDEX keys_by_name ON keys(parent, fold)");
    SqliteExec(db, "CREATE TABLE key_values ("
                   " id INTEGER PRIMARY KEY,"
                   " key_id INTEGER NOT NULL REFERENCES keys(id),"
                   " name BLOB NOT NULL,"
                   " fold BLOB NOT NULL,"
                   " type INTEGER NOT NULL,"
                   " data BLOB NOT NULL)");
    // The upsert in setValue names these two columns as its conflict target and cannot be prepared
    // without this index.
    SqliteExec(db, "CREATE UNIQUE INDEX key_values_by_name ON key_values(key_id, fold)");
    // The root has no parent; walks up the tree end at that NULL.
    SqliteExec(db, "INSERT INTO keys(id, parent, name, fold) VALUES(1, NULL, x'', x'')");
}

// A file records how many of these steps it has been through, so a new step goes at the end;
// moving or removing one would change what the recorded numbers mean.
constexpr MigrationStep kMigrations[] = {createFirstSchema};
constexpr int kSchemaVersion = int(std::size(kMigrations));

int64_t singleNumber(sqlite3* db, const char* sql) {
    SqliteStatement query(db, sql);
    query.step();
    const int64_t value = query.integer(0);
    query.reset();
    return value;
}

// The schema version of a file this program may use; raises for any other file. Only
// reads, so a file that is refused has not been changed.
int ownSchemaVersion(sqlite3* db) {
    // A new, empty file also reads as version 0; it has no tables, so it passes and Migrate fills
    // it.
    const int version = int(singleNumber(db, "PRAGMA user_version"));
    if (version > kSchemaVersion)
        throw Refusal("it was written by a newer version of Zefrun (schema " + std::to_string(version) + ")");
    // Version 0 with tables in it is some other program's database.
    if (version == 0 && singleNumber(db, "SELECT count(*) FROM sqlite_master") != 0)
        throw Refusal("it holds the tables of another program");
    return version;
}

// Works upwards until it meets a folder that exists or an empty path, then makes the missing ones
// from the top down. A folder that another process makes in the meantime gives EEXIST, which
// counts as success.
void makeFolder(const std::filesystem::path& dir) {
    std::error_code ignored;
    if (dir.empty() || std::filesystem::exists(dir, ignored)) return;
    makeFolder(dir.parent_path());
    // The folder holds saved passwords: only its owner may look into it.
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return;
    // Kept at once, because building the message may change errno.
    const int error = errno;
    throw ERegistryException("Cannot create the folder " + dir.string() +
                             " of the store file: " + std::strerror(error));
}

void createFile(const std::string& file) {
    makeFolder(std::filesystem::path(file).parent_path());
    // O_EXCL makes creation and the test for an existing file one step: an existing file is never
    // truncated, and EEXIST below simply means there is nothing to create. Mode 0600 keeps a new
    // file to its owner.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    const int error = errno;
    if (error != EEXIST)
        throw ERegistryException("Cannot create the store file " + file + ": " + std::strerror(error));
}

// Refuses a file that is plainly no SQLite database before SQLite sees it, so nothing
// can ever write into it.
void checkHeader(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ERegistryException("Cannot read the store file " + file + ": " + std::strerror(errno));
    char header[sizeof kSqliteMagic] = {};
    const ssize_t got = ::read(fd, header, sizeof header);
    // Saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    if (got < 0) throw ERegistryException("Cannot read the store file " + file + ": " + std::strerror(error));
    // An empty file is what createFile leaves behind, and SQLite takes it as a database without
    // tables.
    if (got == 0) return;
    // A file shorter than the header is refused too, as 10 bytes read are not the 16 wanted.
    if (got != ssize_t(sizeof header) || std::memcmp(header, kSqliteMagic, sizeof header) != 0)
        throw ERegistryException("Cannot use the store file " + file +
                                 ": it is damaged or not a store file. It was left as it is.");
}

} // namespace

// The store's statements, prepared once and run again and again with new values bound. As they are
// shared, a method that stops at a row must reset the statement before it is bound again.
// Preparing them needs the tables, so this is built after Migrate.
struct RegistryStore::Statements {
    explicit Statements(sqlite3* db)
        : findKey(db, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2"),
          insertKey(db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)"),
          keyOf(db, "SELECT parent, name FROM keys WHERE id = ?1"),
          depthOf(db,
                  "WITH RECURSIVE up(id) AS (SELECT parent FROM keys WHERE id = ?1 UNION ALL"
                  " SELECT keys.parent FROM keys JOIN up ON keys.id = up.id WHERE keys.parent IS NOT NULL)"
                  " SELECT count(*) FROM up"),
          subKeys(db, "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY fold"),
          // Ordered by the indexes alone, so SQLite sorts nothing: each key's values come
          // in name order and are put in creation order afterwards.
          subKeysWithValues(db,
                            "SELECT keys.id, keys.name, key_values.id, key_values.name, key_values.type,"
                            " key_values.data FROM keys LEFT JOIN key_values ON key_values.key_id = keys.id"
                            " WHERE keys.parent = ?1 ORDER BY keys.fold"),
          deleteValuesBelow(db, "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                                " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                                " DELETE FROM key_values WHERE key_id IN tree"),
          deleteKeysBelow(db, "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                              " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                              " DELETE FROM keys WHERE id IN tree"),
          values(db, "SELECT name, type, data FROM key_values WHERE key_id = ?1 ORDER BY id"),
          value(db, "SELECT name, type, data FROM key_values WHERE key_id = ?1 AND fold = ?2"),
          valueIds(db, "SELECT id FROM key_values WHERE key_id = ?1 ORDER BY id"),
          valueById(db, "SELECT name, type, data FROM key_values WHERE id = ?1"),
          setValue(db, "INSERT INTO key_values(key_id, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                       " ON CONFLICT(key_id, fold) DO UPDATE SET type = excluded.type, data = excluded.data"),
          deleteValue(db, "DELETE FROM key_values WHERE key_id = ?1 AND fold = ?2") {}

    SqliteStatement findKey, insertKey, keyOf, depthOf, subKeys, subKeysWithValues, deleteValuesBelow,
        deleteKeysBelow;
    SqliteStatement values, value, valueIds, valueById, setValue, deleteValue;
};

// The lock is held while connecting, so two threads that ask for the same file share one
// connection. The path is made absolute and normalised first, so "x/../r.db" and "r.db" find the
// same slot.
std::shared_ptr<RegistryStore> RegistryStore::Open(const std::string& file) {
    const std::string path = std::filesystem::absolute(file).lexically_normal().string();
    std::lock_guard lock(storesMutex());
    std::weak_ptr<RegistryStore>& slot = openStores()[path];
    if (auto store = slot.lock()) return store;
    std::shared_ptr<RegistryStore> store(new RegistryStore(path));
    store->Connect();
    // Set after Connect has succeeded: a store that fails to open is destroyed and the next Open
    // tries afresh.
    slot = store;
    return store;
}

RegistryStore::RegistryStore(std::string file) : file_(std::move(file)) {}

// The statements belong to the connection, so they are finalised before it is closed.
RegistryStore::~RegistryStore() {
    st_.reset();
    sqlite3_close_v2(db_);
}

RegistryStore::WaitNotice RegistryStore::SetWaitNotice(WaitNotice notice, std::chrono::milliseconds after) {
    waitNoticeAfter() = after;
    return std::exchange(waitNotice(), std::move(notice));
}

std::string RegistryStore::Failure(const std::string& what) const {
    return "Cannot use the store file " + file_ + ": " + what + ". It was left as it is.";
}

void RegistryStore::Connect() {
    createFile(file_);
    checkHeader(file_);
    // Not SQLITE_OPEN_CREATE: the file exists by now, and SQLite must never make another.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        throw ERegistryException("Cannot open the store file " + file_ + ": " + message);
    }
    sqlite3_busy_handler(db_, &RegistryStore::OnBusy, this);
    try {
        ownSchemaVersion(db_);
        SqliteExec(db_, "PRAGMA journal_mode = WAL");
        // What a group of changes inside a transaction must be able to undo stays in
        // memory: in a file, every save would make, write and remove one for the pages of
        // the section it erases. The store's own safety is in its write-ahead log.
        SqliteExec(db_, "PRAGMA temp_store = MEMORY");
        // What a change replaces or deletes is overwritten with zeros, not left in free
        // space where a copy of the file would give it away.
        SqliteExec(db_, "PRAGMA secure_delete = ON");
        Migrate();
        st_ = std::make_unique<Statements>(db_);
    } catch (const Refusal& refusal) {
        throw ERegistryException(Failure(refusal.Message()));
    } catch (const ERegistryException& error) {
        throw ERegistryException(Failure("it is damaged or not a store file (" + error.Message() + ")"));
    }
}

// Brings the file to the current schema in one transaction: the steps and the new version number
// take effect together or not at all.
void RegistryStore::Migrate() {
    // The usual start ends here, without asking for the write lock.
    if (ownSchemaVersion(db_) == kSchemaVersion) return;
    SqliteExec(db_, "BEGIN IMMEDIATE");
    try {
        // Another process may have migrated while this one waited for the lock.
        int version = ownSchemaVersion(db_);
        // A new file is at version 0 and runs every step from kMigrations[0] on; one that is
        // current by now runs none.
        for (; version < kSchemaVersion; ++version)
            kMigrations[version](db_);
        SqliteExec(db_, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        SqliteExec(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int RegistryStore::OnBusy(void* self, int count) {
    auto* store = static_cast<RegistryStore*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) {
        store->waitStart_ = now;
        store->waitTold_ = false;
    }
    if (!store->waitTold_ && now - store->waitStart_ >= waitNoticeAfter()) {
        store->waitTold_ = true;
        if (waitNotice()) waitNotice()(store->file_);
    }
    if (now - store->waitStart_ >= kBusyTimeout) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(count + 1, 25)));
    return 1;
}

std::optional<RegistryStore::KeyId> RegistryStore::FindKey(KeyId from, const std::vector<std::string>& path) {
    KeyId id = from;
    for (const auto& name : path) {
        SqliteStatement& find = st_->findKey;
        find.bind(1, id).bindBlob(2, FoldName(name));
        if (!find.step()) return std::nullopt;
        id = find.integer(0);
        find.reset();
    }
    return id;
}

RegistryStore::KeyId RegistryStore::CreateKey(KeyId from, const std::vector<std::string>& path) {
    // A key that is there already needs no write, and so no wait for the write lock.
    if (auto existing = FindKey(from, path)) return *existing;
    StoreTransaction transaction(*this);
    KeyId id = from;
    // The levels above from, counted in one query, and only once a key is to be made.
    std::optional<size_t> above;
    for (size_t i = 0; i < path.size(); ++i) {
        const std::string& name = path[i];
        if (auto child = FindKey(id, {name})) {
            id = *child;
            continue;
        }
        if (!above) above = Depth(from);
        const size_t depth = *above + i + 1;
        if (depth > kMaxKeyDepth)
            throw ERegistryException("The key '" + name + "' would lie " + std::to_string(depth) +
                                     " levels deep: keys go at most " + std::to_string(kMaxKeyDepth) +
                                     " levels deep");
        if (!IsValidKeyName(name))
            throw ERegistryException("Invalid key name '" + name +
                                     "': a key name is 1 to 255 printable characters without a backslash");
        st_->insertKey.bind(1, id).bindBlob(2, name).bindBlob(3, FoldName(name)).run();
        id = sqlite3_last_insert_rowid(db_);
    }
    transaction.Commit();
    return id;
}

size_t RegistryStore::Depth(KeyId key) {
    if (key == kRoot) return 0;
    SqliteStatement& depthOf = st_->depthOf;
    depthOf.bind(1, key);
    const size_t depth = depthOf.step() ? size_t(depthOf.integer(0)) : 0;
    depthOf.reset();
    return depth;
}

std::vector<std::string> RegistryStore::KeyPath(KeyId key) {
    std::vector<std::string> names;
    for (KeyId id = key; id != kRoot;) {
        SqliteStatement& keyOf = st_->keyOf;
        keyOf.bind(1, id);
        if (!keyOf.step()) throw ERegistryException("The key was deleted");
        names.insert(names.begin(), keyOf.blob(1));
        id = keyOf.integer(0);
        keyOf.reset();
    }
    return names;
}

std::vector<RegistryStore::SubKey> RegistryStore::SubKeys(KeyId key) {
    std::vector<SubKey> keys;
    SqliteStatement& subKeys = st_->subKeys;
    subKeys.bind(1, key);
    while (subKeys.step())
        keys.push_back({subKeys.integer(0), subKeys.blob(1)});
    return keys;
}

std::vector<RegistryStore::SubKeyValues> RegistryStore::SubKeysWithValues(KeyId key) {
    std::vector<SubKeyValues> keys;
    std::vector<std::pair<int64_t, RegistryValue>> values;
    const auto takeValues = [&] {
        std::sort(values.begin(), values.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& value : values)
            keys.back().values.push_back(std::move(value.second));
        values.clear();
    };
    SqliteStatement& select = st_->subKeysWithValues;
    select.bind(1, key);
    while (select.step()) {
        const KeyId id = select.integer(0);
        if (keys.empty() || keys.back().key.id != id) {
            if (!keys.empty()) takeValues();
            keys.push_back({{id, select.blob(1)}, {}});
        }
        // A key without values comes as one row without a value.
        if (!select.isNull(2))
            values.emplace_back(select.integer(2),
                                RegistryValue{select.blob(3), uint32_t(select.integer(4)), select.blob(5)});
    }
    if (!keys.empty()) takeValues();
    return keys;
}

void RegistryStore::DeleteKey(KeyId key) {
    if (key == kRoot) throw ERegistryException("HKEY_CURRENT_USER itself cannot be deleted");
    StoreTransaction transaction(*this);
    st_->deleteValuesBelow.bind(1, key).run();
    st_->deleteKeysBelow.bind(1, key).run();
    transaction.Commit();
}

std::vector<RegistryValue> RegistryStore::Values(KeyId key) {
    std::vector<RegistryValue> values;
    SqliteStatement& select = st_->values;
    select.bind(1, key);
    while (select.step())
        values.push_back({select.blob(0), uint32_t(select.integer(1)), select.blob(2)});
    return values;
}

void RegistryStore::ForEachValue(KeyId key, const std::function<void(const RegistryValue&)>& use) {
    // The ids first, in their order; then each value alone, so only one value's data is
    // ever held, and the sort holds ids, not data.
    std::vector<int64_t> ids;
    SqliteStatement& select = st_->valueIds;
    select.bind(1, key);
    while (select.step())
        ids.push_back(select.integer(0));
    for (const int64_t id : ids) {
        SqliteStatement& one = st_->valueById;
        one.bind(1, id);
        if (!one.step()) continue;
        const RegistryValue value{one.blob(0), uint32_t(one.integer(1)), one.blob(2)};
        one.reset();
        use(value);
    }
}

std::optional<RegistryValue> RegistryStore::Value(KeyId key, const std::string& name) {
    SqliteStatement& select = st_->value;
    select.bind(1, key).bindBlob(2, FoldName(name));
    if (!select.step()) return std::nullopt;
    RegistryValue value{select.blob(0), uint32_t(select.integer(1)), select.blob(2)};
    select.reset();
    return value;
}

// PutValue in a group of its own; a caller writing several values opens one group and calls
// PutValue directly.
void RegistryStore::SetValue(KeyId key, const std::string& name, uint32_t type, const std::string& data) {
    StoreTransaction transaction(*this);
    PutValue(key, name, type, data);
    transaction.Commit();
}

void RegistryStore::PutValue(KeyId key, const std::string& name, uint32_t type, const std::string& data) {
    if (!IsValidValueName(name)) throw ERegistryException("Invalid value name '" + name + "'");
    if (data.size() > kMaxValueBytes)
        throw ERegistryException("The value '" + name + "' holds " + std::to_string(data.size()) +
                                 " bytes: a value holds at most " + std::to_string(kMaxValueBytes >> 20) +
                                 " MiB");
    // Bound in place: the statement runs to its end before any of these goes.
    const std::string fold = FoldName(name);
    st_->setValue.bind(1, key)
        .bindBlobInPlace(2, name)
        .bindBlobInPlace(3, fold)
        .bind(4, type)
        .bindBlobInPlace(5, data)
        .run();
}

bool RegistryStore::DeleteValue(KeyId key, const std::string& name) {
    StoreTransaction transaction(*this);
    st_->deleteValue.bind(1, key).bindBlob(2, FoldName(name)).run();
    const bool deleted = sqlite3_changes(db_) > 0;
    transaction.Commit();
    return deleted;
}

bool RegistryStore::CheckpointLog() {
    // No busy wait: the caller says why it waits, and a window must not freeze meanwhile.
    sqlite3_busy_handler(db_, nullptr, nullptr);
    const int result = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_handler(db_, &RegistryStore::OnBusy, this);
    if (result == SQLITE_BUSY || result == SQLITE_LOCKED) return false;
    if (result != SQLITE_OK) throw ERegistryException(Failure(sqlite3_errmsg(db_)));
    return true;
}

// SQLite's transactions do not nest, so the outermost group is a real transaction and those inside
// it are savepoints named by depth: g1, then g2. The kind asked for counts at depth 0 alone; a
// Begin inside a BeginRead is just a savepoint.
void RegistryStore::BeginGroup(const char* outermost) {
    SqliteExec(db_, depth_ == 0 ? outermost : ("SAVEPOINT g" + std::to_string(depth_)).c_str());
    // Raised after the statement has succeeded: when it throws, no group was opened and the depth
    // must stay as it was.
    ++depth_;
}

void RegistryStore::Begin() {
    // Takes the write lock at the start, so any waiting happens here. A transaction that had read
    // first could be refused the lock midway, once another program had written.
    BeginGroup("BEGIN IMMEDIATE");
}

void RegistryStore::BeginRead() {
    // A deferred transaction takes the read snapshot at its first read.
    BeginGroup("BEGIN DEFERRED");
}

void RegistryStore::Commit() {
    // Lowered first, so the number is the one BeginGroup used: the group opened at depth 1 as g1
    // is released as g1. It stays lowered when the commit fails, so no Rollback may follow for the
    // same group.
    --depth_;
    try {
        SqliteExec(db_, depth_ == 0 ? "COMMIT" : ("RELEASE g" + std::to_string(depth_)).c_str());
    } catch (...) {
        // A commit that fails leaves the transaction open: undo it, so the store stays as it was.
        if (depth_ == 0 && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void RegistryStore::Rollback() {
    // Counted down even when SQLite has already ended the transaction, because every enclosing
    // group still makes its own call.
    --depth_;
    // Some failures (a full disk, say) end the whole transaction by themselves.
    if (sqlite3_get_autocommit(db_)) return;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow to
    // remove it.
    const std::string sql =
        depth_ == 0 ? std::string("ROLLBACK")
                    : "ROLLBACK TO g" + std::to_string(depth_) + "; RELEASE g" + std::to_string(depth_);
    // A failure here is not reported: this runs from destructors, often while another exception is
    // on its way.
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

// If beginning throws, the object never exists and its destructor does not run, which fits a depth
// that was not raised.
StoreTransaction::StoreTransaction(RegistryStore& store, Kind kind) : store_(store) {
    if (kind == Read)
        store_.BeginRead();
    else
        store_.Begin();
}

// A group left by an exception or an early return is undone here, so writes last only after
// Commit.
StoreTransaction::~StoreTransaction() {
    if (!done_) store_.Rollback();
}

void StoreTransaction::Commit() {
    // Set before the call: a failed Commit has already lowered the depth, and a Rollback from the
    // destructor would lower it a second time.
    done_ = true;
    store_.Commit();
}
