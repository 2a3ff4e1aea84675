// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli next to a running window: while another program holds the store's write
// lock, reading goes on, and pinning a certificate waits for the lock, then writes, or
// gives up with one line when the lock is never released.
#include "CliFixture.h"

#include "TestCertificates.h"
#include "WaitUntil.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include <QElapsedTimer>

#include <QProcess>

class CliStore : public CliTest {
protected:
    CliStore() {
        server.setTls(identity.certificate, identity.key);
        save("secure", {.password = "tls-secret", .security = "Explicit", .pin = std::nullopt});
    }

    // The write lock, as a window saving its settings holds it.
    void holdWriteLock() {
        store = RegistryStore::Open(RegistryFilePath());
        store->Begin();
    }
    void releaseWriteLock() { store->Rollback(); }

    TestIdentity identity = selfSignedIdentity("zefrun-site");
    std::shared_ptr<RegistryStore> store;
};

TEST_F(CliStore, ReadsWhileAnotherProgramWritesAndPinsOnceItIsDone) {
    holdWriteLock();
    const ProgramResult list = cli({"list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out.rfind("secure\t", 0), 0u) << list.out;

    QProcess run;
    QElapsedTimer sinceStart;
    sinceStart.start();
    run.start(ZEFRUN_CLI_BINARY, {"run", "secure", "SITE WHO", "--trust-fingerprint",
                                  QString::fromStdString(storedFingerprint(identity.certificate))});
    QByteArray err;
    const bool waiting = waitForStandardError(run, "waiting for", err);
    releaseWriteLock();
    ASSERT_TRUE(waiting) << err.toStdString();
    // A wait shorter than a second is no news for a cron job's mail.
    EXPECT_GE(sinceStart.elapsed(), 1000);
    ASSERT_TRUE(waitUntil([&] { return run.state() == QProcess::NotRunning; }, 60000));
    err += run.readAllStandardError();
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(run.readAllStandardOutput(), "200- SITE WHO\n200-\n200 Command Successful.\n");
    EXPECT_EQ(stored("secure", "CertSHA256"), storedFingerprint(identity.certificate));
}

TEST_F(CliStore, APinTheStoreNeverTakesEndsWithTwoAndOneLine) {
    holdWriteLock();
    const ProgramResult result = cli({"run", "secure", "SITE WHO", "--trust-fingerprint",
                                      QString::fromStdString(storedFingerprint(identity.certificate))});
    releaseWriteLock();
    EXPECT_EQ(result.exitCode, 2);
    const std::vector<std::string> err = linesOf(result.err);
    ASSERT_EQ(err.size(), 2u) << result.err;
    EXPECT_NE(err[0].find("waiting for"), std::string::npos) << result.err;
    EXPECT_NE(err[1].find("secure"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(server.hasReceived("PASS tls-secret"));
    EXPECT_EQ(stored("secure", "CertSHA256"), "<missing>");
}
