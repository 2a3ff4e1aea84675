// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP against a real FTPS server: pyftpdlib's TLS handler on 127.0.0.1, which refuses
// a plain login, showing a throwaway self-signed certificate.
#include "TestCertificates.h"
#include "WaitUntil.h"
#include "platform/ftp/NMFTP.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The server script, started with a temporary user and certificate; stopped at the end.
class FtpsServer {
public:
    FtpsServer() {
        const TestIdentity identity = selfSignedIdentity("zefrun.test");
        QFile pem(dir_.filePath("server.pem"));
        if (!pem.open(QIODevice::WriteOnly)) return;
        pem.write(identity.certificate.toPem() + identity.key.toPem());
        pem.close();
        process_.start("/usr/bin/python3",
                       {ZEFRUN_SOURCE_DIR "/bench/site_server.py", "--lines", "3", "--user", "bob",
                        "--password", "secret", "--cert", pem.fileName()});
        waitUntil([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; },
                  30000);
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) port_ = line.mid(5).toInt();
    }
    ~FtpsServer() {
        process_.kill();
        process_.waitForFinished();
    }

    int port() const { return port_; }
    // The commands the server received, "TLS <command>" or "CLEAR <command>", in order.
    Lines commands() {
        log_ += process_.readAllStandardError();
        Lines found;
        for (const QByteArray& line : log_.split('\n'))
            if (line.startsWith("COMMAND ")) found.push_back(line.mid(8).trimmed().toStdString());
        return found;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray log_;
    int port_ = 0;
};

Lines codesOf(const Lines& statuses) {
    Lines codes;
    for (const auto& s : statuses)
        codes.push_back(s.substr(0, s.find_first_of(" -\r")));
    return codes;
}

} // namespace

TEST(TlsInterop, ExplicitLoginSiteCommandAndLogoff) {
    FtpsServer server;
    ASSERT_GT(server.port(), 0) << "pyftpdlib's FTPS server did not start";
    TNMFTP ftp;
    ftp.Security = TFtpSecurity::Explicit;
    ftp.Host = "127.0.0.1";
    ftp.Port = server.port();
    ftp.UserID = "bob";
    ftp.Password = "secret";
    Lines statuses;
    int questions = 0;
    ftp.OnStatus = [&](const std::string& s) { statuses.push_back(s); };
    ftp.OnVerifyCertificate = [&](const QSslCertificate&, const QList<QSslError>&) {
        return ++questions, true;
    };

    ftp.Connect();
    ASSERT_TRUE(ftp.Connected());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(codesOf(statuses),
              (Lines{"220", "AUTH", "234", "PBSZ", "200", "PROT", "200", "USER", "331", "PASS", "230"}));

    statuses.clear();
    ftp.DoCommand("SITE WHO");
    EXPECT_EQ(statuses, (Lines{"SITE WHO", "200- WHO line 1\r\n", "200- WHO line 2\r\n",
                               "200- WHO line 3\r\n", "200-\r\n", "200 Command Successful.\r\n"}));

    statuses.clear();
    ftp.Disconnect();
    EXPECT_FALSE(ftp.Connected());
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "QUIT");
    EXPECT_EQ(codesOf({statuses.back()}), Lines{"221"});

    ASSERT_TRUE(waitUntil([&] { return server.commands().size() >= 7; }));
    EXPECT_EQ(server.commands(),
              (Lines{"CLEAR AUTH", "TLS PBSZ", "TLS PROT", "TLS USER", "TLS PASS", "TLS SITE", "TLS QUIT"}));
}
