// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/RegistryStore.h"
#include "StoreInspection.h"
#include "TempStore.h"
#include "platform/registry/RegIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// Checks the store as a file: its permissions, where its path comes from, which files it refuses
// to open, and how it shares the write lock with other processes. The tests work through
// TRegIniFile and then inspect the file with stat, as raw bytes, or over a second SQLite
// connection. For locking, LockHolder forks a child that takes the write lock, reports through one
// pipe and waits on another until it is released. Order matters there: the file must exist before
// the fork, no connection may be open across it, and Holding must succeed before the store is
// used.
mode_t permissions(const QString& path) {
    struct stat info {};
    if (::stat(path.toLocal8Bit().constData(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Creates the file when it is missing, which the row with another program's database relies on. It
// returns nothing because ASSERT leaves a function with a plain return.
void runSql(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toLocal8Bit().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(RegistryStore, ANewFileIsPrivateAndGetsItsFolder) {
    TempStore temp;
    // Neither "config" nor "zefrun" exists yet, so the first write has to create the folders as
    // well as the file.
    const QString file = temp.dir() + "/config/zefrun/registry.db";
    qputenv("ZEFRUN_REGISTRY", file.toLocal8Bit());
    TRegIniFile("Kolvenbra").WriteString("s", "v", "x");
    EXPECT_EQ(permissions(file), 0600u);
    EXPECT_EQ(permissions(temp.dir() + "/config/zefrun"), 0700u);
    EXPECT_EQ(committedNumber(file, "PRAGMA user_version"), 1);
    EXPECT_EQ(committedNumber(file, "SELECT count(*) FROM key_values"), 1);
}

TEST(RegistryStore, AnEmptyFileBecomesAStore) {
    TempStore temp;
    writeFileBytes(temp.path(), "");
    TRegIniFile("Kolvenbra").WriteString("s", "v", "x");
    EXPECT_EQ(committedNumber(temp.path(), "PRAGMA user_version"), 1);
    EXPECT_EQ(TRegIniFile("Kolvenbra").ReadString("s", "v", ""), "x");
}

TEST(RegistryStore, AFileItCannotUseIsReportedByNameAndLeftAsItIs) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. The path is
        // passed in, since each row gets its own TempStore inside the loop.
        void (*make)(const QString& file);
    } cases[] = {
        {"text", [](const QString& f) { writeFileBytes(f, "HostName=site-host\n"); }},
        {"a folder", [](const QString& f) { QDir().mkdir(f); }},
        {"a few bytes", [](const QString& f) { writeFileBytes(f, "SQLite"); }},
        {"a damaged database",
         [](const QString& f) { writeFileBytes(f, "SQLite format 3\0"s + std::string(4080, '\xee')); }},
        {"another program's database",
         [](const QString& f) { runSql(f, "CREATE TABLE t(x); INSERT INTO t VALUES(1)"); }},
        {"a newer store",
         [](const QString& f) {
             // The accessor is a temporary and is gone at the end of this statement, before the
             // next one opens the file to raise its version from 1 to 7.
             TRegIniFile("Kolvenbra").WriteString("s", "v", "x");
             runSql(f, "PRAGMA user_version = 7");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore temp;
        c.make(temp.path());
        // Taken after the file is made and before the store touches it, so that the comparison at
        // the end shows any byte a failed open has changed.
        const std::string before = fileBytes(temp.path());
        try {
            TRegIniFile reg("Kolvenbra");
            ADD_FAILURE() << "opened";
        } catch (const ERegistryException& e) {
            EXPECT_NE(e.Message().find(temp.path().toStdString()), std::string::npos) << e.Message();
        }
        EXPECT_EQ(fileBytes(temp.path()), before);
    }
}

TEST(RegistryStore, TheFileComesFromTheEnvironment) {
    // The environment belongs to the whole process, so it is put back at the end for the tests
    // that run later.
    const QByteArray saved[] = {qgetenv("ZEFRUN_REGISTRY"), qgetenv("XDG_CONFIG_HOME"), qgetenv("HOME")};
    // The explicit file wins, then the configuration folder, then ".config" below the home folder.
    // Empty counts as not given, and a relative configuration folder is passed over.
    struct Case {
        const char *registry, *config, *home, *file;
    } cases[] = {
        {"/srv/z.db", "/cfg", "/home/op", "/srv/z.db"},
        {"", "/cfg", "/home/op", "/cfg/zefrun/registry.db"},
        {"", "", "/home/op", "/home/op/.config/zefrun/registry.db"},
        {"", "relative", "/home/op", "/home/op/.config/zefrun/registry.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        qputenv("ZEFRUN_REGISTRY", c.registry);
        qputenv("XDG_CONFIG_HOME", c.config);
        qputenv("HOME", c.home);
        EXPECT_EQ(RegistryFilePath(), c.file);
    }
    qputenv("ZEFRUN_REGISTRY", saved[0]);
    qputenv("XDG_CONFIG_HOME", saved[1]);
    qputenv("HOME", saved[2]);
}

// A child process that holds the file's write lock until told to let go (or until the
// test ends and its pipe closes).
class LockHolder {
public:
    // One pipe carries the child's report and the other tells it to let go. After the fork each
    // side closes the ends it does not use: only then does a read see the end of the pipe when the
    // other process closes its end or dies, instead of blocking for good.
    explicit LockHolder(const QString& file) {
        if (::pipe(locked_) != 0 || ::pipe(release_) != 0) return;
        const QByteArray path = file.toLocal8Bit();
        pid_ = ::fork();
        // The child never returns from this call, so it does not run the rest of the test.
        if (pid_ == 0) holdLock(path.constData());
        ::close(locked_[1]);
        ::close(release_[0]);
    }
    ~LockHolder() {
        // Must come before waiting, because the child does not exit until its pipe is closed.
        Release();
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        ::close(locked_[0]);
    }
    // Blocks until the child reports; true when it holds the lock.
    bool Holding() {
        char state = 0;
        // False for a failed fork, for a child that died without reporting, and for the 'E' it
        // sends when it did not get the lock.
        return pid_ > 0 && ::read(locked_[0], &state, 1) == 1 && state == 'L';
    }
    void Release() {
        if (release_[1] < 0) return;
        ::close(release_[1]);
        // Marks the end as closed, so that calls from the wait notice, Finish and the destructor
        // do not close a descriptor number that may since have been reused.
        release_[1] = -1;
    }
    // The child's exit status: 0 when it held the lock and then committed.
    int Finish() {
        Release();
        int status = -1;
        // Forgetting the process id keeps the destructor from waiting for the same child twice.
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) pid_ = -1;
        // If waiting failed, status is still -1, which does not count as a normal exit, so the
        // result is -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    [[noreturn]] void holdLock(const char* file) {
        ::close(locked_[0]);
        ::close(release_[1]);
        sqlite3* db = nullptr;
        // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN would leave it until
        // the first write.
        const bool held = sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        const char state = held ? 'L' : 'E';
        (void)!::write(locked_[1], &state, 1);
        // The byte does not matter: the parent sends none, and the read returns when it closes its
        // end.
        char ignored;
        (void)!::read(release_[0], &ignored, 1);
        const bool committed = held && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Leaves without running the exit handlers and destructors copied from the test process,
        // which could otherwise clean up things the parent still uses.
        _exit(committed ? 0 : 1);
    }

    int locked_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
};

TEST(RegistryStore, AWriteWaitsForAnotherProcessThatHoldsTheLock) {
    TempStore temp;
    TRegIniFile("Kolvenbra").WriteString("s", "before", "1");
    // No connection of this process is open across the fork.
    LockHolder holder(temp.path());
    ASSERT_TRUE(holder.Holding());

    int notices = 0;
    // The child lets go only once this process is seen waiting for it.
    auto previous = RegistryStore::SetWaitNotice([&](const std::string& file) {
        EXPECT_EQ(file, temp.path().toStdString());
        ++notices;
        holder.Release();
    });
    TRegIniFile reg("Kolvenbra");
    EXPECT_NO_THROW(reg.WriteString("s", "after", "2"));
    // The notice refers to locals of this test, so it must be taken out before they go.
    RegistryStore::SetWaitNotice(previous);

    EXPECT_EQ(notices, 1);
    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_EQ(reg.ReadString("s", "after", ""), "2");
}

// A pass over the sites reads what was committed while a window saves, without waiting.
TEST(RegistryStore, AReadGroupDoesNotWaitForAWriterNorHoldItUp) {
    TempStore temp;
    // Has to be committed before the child takes the lock, since this write would otherwise wait
    // for it.
    TRegIniFile("Kolvenbra\\SiTES").WriteString("alpha", "HostName", "old");
    LockHolder holder(temp.path());
    ASSERT_TRUE(holder.Holding());
    int notices = 0;
    auto previous = RegistryStore::SetWaitNotice([&](const std::string&) { ++notices; });
    TRegIniFile sites("Kolvenbra\\SiTES");
    const auto sections = sites.ReadSectionsWithValues();
    RegistryStore::SetWaitNotice(previous);
    // The child is still holding the lock here, so no notice means that both opening the accessor
    // and reading went through beside it.
    EXPECT_EQ(notices, 0);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].values,
              (std::vector<RegistryValue>{{"HostName", REG_SZ, std::string("old\0", 4)}}));
    // The child could still commit after the read, so the read did not hold up the writer either.
    EXPECT_EQ(holder.Finish(), 0);
}

} // namespace
