// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP against a real FTPS server: pyftpdlib's TLS handler on 127.0.0.1, which refuses
// a plain login, showing a throwaway self-signed certificate.
#include "PyftpdlibServer.h"
#include "WaitUntil.h"
#include "platform/ftp/NMFTP.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines codesOf(const Lines& statuses) {
    Lines codes;
    for (const auto& s : statuses)
        codes.push_back(s.substr(0, s.find_first_of(" -\r")));
    return codes;
}

} // namespace

TEST(TlsInterop, ExplicitLoginSiteCommandAndLogoff) {
    PyftpdlibServer server({.tls = selfSignedIdentity("zefrun-site")});
    ASSERT_GT(server.port(), 0) << "pyftpdlib's FTPS server did not start";
    TNMFTP ftp;
    ftp.Security = TFtpSecurity::Explicit;
    ftp.Host = "127.0.0.1";
    ftp.Port = server.port();
    ftp.UserID = "bob";
    ftp.Password = SecretBytes("secret");
    Lines statuses;
    int questions = 0;
    ftp.OnStatus = [&](const std::string& s) { statuses.push_back(s); };
    ftp.OnVerifyCertificate = [&](const QSslCertificate&, const QList<QSslError>&) {
        // The comma operator counts the question, then returns true to accept the self-signed
        // certificate.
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
    // front and back need at least one status.
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "QUIT");
    EXPECT_EQ(codesOf({statuses.back()}), Lines{"221"});

    // The server's record may lag behind the client, so wait for all seven commands before
    // comparing.
    ASSERT_TRUE(waitUntil([&] { return server.commands().size() >= 7; }));
    EXPECT_EQ(server.commands(),
              (Lines{"CLEAR AUTH", "TLS PBSZ", "TLS PROT", "TLS USER", "TLS PASS", "TLS SITE", "TLS QUIT"}));
}
