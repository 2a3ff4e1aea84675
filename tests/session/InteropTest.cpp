// SPDX-License-Identifier: GPL-3.0-or-later
// Against a real FTP server: pyftpdlib on 127.0.0.1 with a temporary user and a SITE
// handler that answers as glftpd does (bench/site_server.py).
#include "PyftpdlibServer.h"
#include "SessionFixture.h"

using Interop = SessionTest;

// Takes one session through login, a SITE command and logoff against a separate server process, so
// the client meets replies that the scripted server of the other tests did not write.
TEST_F(Interop, LoginSiteCommandAndLogoffAgainstPyftpdlib) {
    PyftpdlibServer site({.user = "zefrun", .password = "interop-pw", .tls = {}, .extra = {}});
    const int port = site.port();
    ASSERT_GT(port, 0) << "bench/site_server.py did not start (python3-pyftpdlib missing?)";
    h->SiteName->setEditText("pyftpdlib");
    h->FTP->Host = "127.0.0.1";
    h->FTP->Port = port;
    h->FTP->UserID = "zefrun";
    h->FTP->Password = SecretBytes("interop-pw");

    click(h->bbLogin);
    ASSERT_EQ(state(), "ONLINE") << h.dialogs().errors().join("; ").toStdString();
    const QStringList login = memo();
    // Guards the fixed indexes below. The length of the welcome text is left open, so the final
    // 230 is looked for in the last line.
    ASSERT_GE(login.size(), 5);
    EXPECT_EQ(login[0], "220 zefrun-site (glFTPd 2.x Linux+TLS) ready.");
    EXPECT_EQ(login[1], "USER zefrun");
    EXPECT_TRUE(login[2].startsWith("331 "));
    EXPECT_EQ(login[3], "PASS");
    EXPECT_TRUE(login.last().startsWith("230 "));

    typeCommand("WHO");
    EXPECT_EQ(memo().mid(login.size()), (QStringList{"SITE WHO", "200- WHO line 1", "200- WHO line 2",
                                                     "200- WHO line 3", "200-", "200 Command Successful."}));

    click(h->bbLogoff);
    EXPECT_EQ(state(), "OFFLiNE");
    // The WHO exchange added six lines, the command and five of reply, so the logoff starts six
    // after the login.
    EXPECT_EQ(memo().mid(login.size() + 6), (QStringList{"QUIT", "221 Goodbye."}));
    EXPECT_TRUE(h.dialogs().shown().empty());
}
