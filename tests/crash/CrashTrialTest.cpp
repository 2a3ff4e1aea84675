// SPDX-License-Identifier: GPL-3.0-or-later
// Crash trials: a program killed with SIGKILL at a random moment while it writes the store
// leaves a file that passes SQLite's integrity check and holds wholly what was there
// before or wholly what the write was to leave, never a mix.
#include "../tools/StoreDump.h"
#include "TempStore.h"
#include "cipher/Diamond.h"
#include "cipher/PasswordCheck.h"
#include "core/key/KeyProtection.h"
#include "core/key/ProfileKey.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryValue.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace {

// A program that writes the store ZEFRUN_REGISTRY names. With a ready line, the kill is
// aimed at what follows it; without, at the whole run.
struct Writer {
    QString program;
    QStringList args;
    QByteArray readyLine;
};

// Gives "ok" for a sound file and something else in every other case. The file is opened
// read-write without the create flag, so a missing store is an error instead of a new empty one,
// and SQLite can roll back what a killed writer left half done. If the check itself cannot run,
// the text stays empty, which is not "ok" either.
std::string integrity(const QString& file) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        // A sound file yields the single row "ok". A damaged one yields a row for each problem,
        // and these are strung together so a failed comparison shows them.
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "(null)";
                // Any other value would make sqlite3_exec stop after this row.
                return 0;
            },
            &result, nullptr);
    }
    // SQLite hands out a handle even when the open fails, so it is closed on both paths, and only
    // after the error text has been copied out.
    sqlite3_close(db);
    return result;
}

// One run of a writer on one store. The constructor returns once the program is started and, if
// there is a ready line, once that line has come; then the caller uses either finish or killAfter.
// The object must be gone, or one of these must have returned, before the store is read, or the
// program might still be writing it.
class WriterRun {
public:
    WriterRun(const Writer& writer, const QString& store) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child only; the variable in the test's own process keeps its value.
        env.insert("ZEFRUN_REGISTRY", store);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(writer.program, writer.args);
        started_ = process_.waitForStarted(30000);
        // Counts from here for a writer without a ready line. Otherwise awaitLine starts the clock
        // again, so that the measured time and the kill delay begin at the same event.
        clock_.start();
        if (started_ && !writer.readyLine.isEmpty()) awaitLine(writer.readyLine);
    }
    // Also covers a failed assertion that leaves the caller's block early. Waiting after the kill
    // makes sure that no process still holds the store.
    ~WriterRun() {
        process_.kill();
        process_.waitForFinished(30000);
    }

    bool started() const { return started_; }
    // Microseconds since the start, or since the ready line.
    qint64 elapsedUs() const { return clock_.nsecsElapsed() / 1000; }

    // True when it ran to its end with exit code 0 within the bound.
    bool finish() { return process_.waitForFinished(60000) && normalEnd(); }
    // Kills it after delay; true when it had ended on its own first.
    bool killAfter(std::chrono::microseconds delay) {
        std::this_thread::sleep_for(delay); // the kill moment itself, chosen at random
        // QProcess learns of an exit only when it handles events, and no event loop runs here, so
        // the state alone could still say running. The state is asked first because
        // waitForFinished gives false for a process already known to have ended.
        const bool ended = process_.state() == QProcess::NotRunning ||
                           process_.waitForFinished(0); // reaps an exit that raced the kill
        process_.kill();
        process_.waitForFinished(30000);
        return ended && normalEnd();
    }

private:
    // The exit code means something only after a normal exit, so both are asked.
    bool normalEnd() const {
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Reads and drops the lines before the wanted one. It blocks only when no whole line is
    // buffered, because waitForReadyRead reports new data and would not return for a line that has
    // already arrived. If the program ends or the time runs out, the failure is recorded but the
    // constructor still returns normally.
    void awaitLine(const QByteArray& line) {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (process_.canReadLine() && process_.readLine().trimmed() == line) {
                // Restarting leaves the program's start-up out of both the measured duration and
                // the kill delay.
                clock_.start();
                return;
            }
            if (!process_.canReadLine() && !process_.waitForReadyRead(int(deadline.remainingTime()))) break;
        }
        ADD_FAILURE() << "the program never said " << line.toStdString();
    }

    QProcess process_;
    QElapsedTimer clock_;
    bool started_ = false;
};

// Every run gets a file of its own, as QFile::copy does not overwrite. Number 0 is the full run
// that is timed and the trials count from 1, so the names do not meet. Just the database file is
// copied, so base has to be closed by whoever built it.
QString copyOf(const QString& base, const QString& dir, int trial) {
    const QString copy = QString("%1/trial-%2.db").arg(dir).arg(trial);
    EXPECT_TRUE(QFile::copy(base, copy)) << copy.toStdString();
    return copy;
}

// Whether the store at the path holds wholly what the write was to leave.
using WhollyNew = std::function<bool(const QString& store)>;

// Runs writer once to its end on a copy of base to learn how long the write takes (and,
// without isNew, the new content), then kills it on fresh copies at random moments
// within that time.
void crashTrials(const Writer& writer, const QString& base, const QString& dir, int trials,
                 WhollyNew isNew = {}) {
    const std::string before = dumpStore(base);
    qint64 durationUs = 0;
    {
        const QString whole = copyOf(base, dir, 0);
        // A full run on a copy, so base stays as it was for the trials.
        WriterRun run(writer, whole);
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.finish()) << "the write itself fails";
        durationUs = run.elapsedUs();
        const std::string after = dumpStore(whole);
        // With equal dumps each trial would count as unchanged and pass whatever the kill did.
        ASSERT_NE(before, after) << "the write changes nothing, so a trial shows nothing";
        // Comparing dumps works for a write that leaves the same content on every run. A write
        // that does not needs its own isNew.
        if (!isNew) isNew = [after](const QString& store) { return dumpStore(store) == after; };
        // Proves on a finished write that the predicate accepts what it should, before the trials
        // rely on it.
        ASSERT_TRUE(isNew(whole));
    }

    // Shown with any failure below. The delays also depend on the measured duration, so the seed
    // alone does not fix them.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Goes a tenth past the measured time: a write of 200000 us gives delays from 0 to 220000 us,
    // so the last moments of the write are hit even when a run is slower than the timed one.
    std::uniform_int_distribution<qint64> moment(0, durationUs + durationUs / 10);
    int killed = 0, old = 0, fresh = 0;
    // Looked at only between trials, so a trial that has begun is carried through.
    QDeadlineTimer bound(std::chrono::seconds(60));
    for (int trial = 1; trial <= trials && !bound.hasExpired(); ++trial) {
        const QString store = copyOf(base, dir, trial);
        const std::chrono::microseconds delay(moment(random));
        {
            // The inner block ends the run, and with it the process, before the store is examined.
            WriterRun run(writer, store);
            ASSERT_TRUE(run.started());
            if (!run.killAfter(delay)) ++killed;
        }
        SCOPED_TRACE("trial " + std::to_string(trial) + ", killed after " + std::to_string(delay.count()) +
                     " us");
        // Comes before the dump, so that a damaged file is reported as damaged and not as a mix.
        ASSERT_EQ(integrity(store), "ok");
        // The old content is tested first, and isNew is asked only about a store that has changed.
        const bool unchanged = dumpStore(store) == before;
        ASSERT_TRUE(unchanged || isNew(store)) << "the store holds a mix of old and new";
        (unchanged ? old : fresh)++;
        QFile::remove(store);
    }
    std::printf("%d trials, %d killed before the end: %d old, %d new (write %lld us)\n", old + fresh, killed,
                old, fresh, static_cast<long long>(durationUs));
    // Both counters grow only for a trial that passed its checks, so with 40 trials at least 20
    // must have fitted into the time bound.
    EXPECT_GE(old + fresh, trials / 2) << "too few trials within the time bound";
    // Were every run to reach its end, the trials would show nothing about an interrupted write.
    EXPECT_GT(killed, 0) << "no trial killed the write before its end";
}

} // namespace

// The import removes a key, replaces 3000 values and adds a key, in that order in the file, so a
// write that stopped between any two of these steps would differ from both the old and the new
// dump.
TEST(CrashTrial, ImportKilledAtARandomMomentLeavesTheStoreOldOrNew) {
    TempStore temp;
    constexpr int kValues = 3000;
    const QString base = temp.dir() + "/base.db";
    std::string file =
        "Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\Kolvenbra\\Trial\\Gone]\r\n";
    {
        // Closed at the end of this block, before crashTrials copies the file.
        auto store = RegistryStore::Open(base.toStdString());
        StoreTransaction transaction(*store);
        // The key to be deleted has a key below it, so the import has to remove a subtree.
        store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "Trial", "Gone", "Below"});
        for (int i = 0; i < kValues; ++i) {
            // A hundred values to a key: V0 to V99 go into K0 and V2900 to V2999 into K29. The
            // section header is written at the first value of each hundred, so the file has 30
            // such sections.
            const std::string key = "K" + std::to_string(i / 100);
            const std::string name = "V" + std::to_string(i);
            // The terminating null is part of the stored REG_SZ data. It is built with a count
            // because a "\0" literal would append nothing.
            store->SetValue(store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "Trial", key}), name, REG_SZ,
                            "old " + name + std::string(1, '\0'));
            if (i % 100 == 0) file += "\r\n[HKEY_CURRENT_USER\\Kolvenbra\\Trial\\" + key + "]\r\n";
            file += "\"" + name + "\"=\"new " + name + "\"\r\n";
        }
        transaction.Commit();
    }
    file += "\r\n[HKEY_CURRENT_USER\\Kolvenbra\\Trial\\Added]\r\n@=dword:00000007\r\n";
    QFile import(temp.dir() + "/changes.reg");
    ASSERT_TRUE(import.open(QIODevice::WriteOnly));
    import.write(file.data(), qint64(file.size()));
    import.close();

    crashTrials({ZEFRUN_REG_BINARY, {"import", import.fileName()}, {}}, base, temp.dir(), 40);
}

TEST(CrashTrial, WindowKilledWhileItSavesAtCloseLeavesTheStoreOldOrNew) {
    TempStore temp;
    const QString base = temp.dir() + "/base.db";
    {
        // The same program makes the base, so the old and the new store differ only by what its
        // argument changes.
        WriterRun first({SAVE_AT_CLOSE_BINARY, {"old"}, {}}, base);
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(first.finish()) << "the first close does not save";
    }
    // The program prints this line just before it closes its window, so the random moments fall on
    // the save and not on the start of the window.
    crashTrials({SAVE_AT_CLOSE_BINARY, {"new"}, "closing"}, base, temp.dir(), 20);
}

TEST(CrashTrial, ProtectKilledAtARandomMomentLeavesEveryPasswordUnderTheOldKeyOrTheNew) {
    TempStore temp;
    constexpr int kSites = 1500;
    const std::string master = "c0rrect h0rse b4ttery";
    const QString base = temp.dir() + "/base.db";
    {
        auto store = RegistryStore::Open(base.toStdString());
        StoreTransaction transaction(*store);
        TDiamond cipher;
        // The sites start out enciphered under the default key, which is the old state the trial
        // may find again.
        cipher.SetKey(kDefaultProfileKey);
        for (int i = 0; i < kSites; ++i) {
            const RegistryStore::KeyId site =
                store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", "site " + std::to_string(i)});
            // The null is added after enciphering, so it ends the stored text and is not part of
            // what was enciphered.
            store->SetValue(site, "PassWord", REG_SZ,
                            cipher.EncipherString("password " + std::to_string(i)) + '\0');
        }
        transaction.Commit();
    }
    QFile password(temp.dir() + "/master");
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write(master.data(), qint64(master.size()));
    password.close();
    ASSERT_TRUE(password.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // Wholly new: the record is the master password's, and it opens every site's password.
    const WhollyNew isNew = [&](const QString& path) {
        // ReadProtection and TRegIniFile are given no path here, so this process's own variable is
        // turned to the trial's store for the time of the check. There is no return before it is
        // put back.
        const QByteArray previous = qgetenv("ZEFRUN_REGISTRY");
        qputenv("ZEFRUN_REGISTRY", path.toLocal8Bit());
        bool whole = false;
        const ProtectionRecord record = ReadProtection();
        // Any other kind means the new record is not in place, and the store is not wholly new.
        if (record.kind == Protection::MasterPassword) {
            const std::optional<SecretBytes> key = OpenMasterLock(record.lock, SecretBytes(master));
            TDiamond cipher;
            // Without a key, whole becomes false below and the loop does not run, so the cipher is
            // never used unkeyed.
            if (key) cipher.SetKey(key->view());
            TRegIniFile sites("Kolvenbra\\SiTES");
            whole = key.has_value();
            // Stops at the first password that does not come out as it was stored; the last one
            // checked is "password 1499".
            for (int i = 0; whole && i < kSites; ++i)
                whole = DecipherChecked(cipher, sites.ReadString("site " + std::to_string(i), "PassWord",
                                                                 "")) == "password " + std::to_string(i);
        }
        qputenv("ZEFRUN_REGISTRY", previous);
        return whole;
    };
    // The kill is aimed at what follows this announcement. Its number has to match kSites, or
    // awaitLine never finds the line and records a failure.
    crashTrials({ZEFRUN_REG_BINARY,
                 {"protect", "master", "--password-file", password.fileName()},
                 "re-enciphering the passwords of 1500 saved site(s)"},
                base, temp.dir(), 12, isNew);
}
