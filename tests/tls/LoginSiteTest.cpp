// SPDX-License-Identifier: GPL-3.0-or-later
// A login goes on with the site it started with: another site picked or typed while the
// greeting is awaited gets neither this login's lines nor its certificate pin.
#include "TlsWindow.h"
#include "WaitUntil.h"
#include "platform/registry/RegIniFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs a login against one scripted server while a second site is chosen in the window, and checks
// which server saw which credentials. Two saved sites share a certificate but have different
// ports, logins and passwords, so a line that reaches the wrong place can be recognised. The
// greeting is held back until the choice has been made, which puts the change of site inside the
// wait. A second login then shows that the newly chosen site is used from there on.
const char* const kGreeting = "220 zefrun-site (glFTPd 2.x Linux+TLS) ready.\r\n";

// Overwrites the login, password and port that storeSite() wrote, so it has to run after it. The
// password goes in enciphered, in the same form storeSite() uses.
void storeLogin(TlsWindow& w, const std::string& site, const std::string& login, const std::string& password,
                int port) {
    TRegIniFile sites("Kolvenbra\\SiTES");
    sites.WriteString(site, "LogIn", login);
    sites.WriteString(site, "PassWord", w.h->SAP.EncipherString(password));
    sites.WriteString(site, "Port", std::to_string(port));
}

// Selecting the old text first makes the typed characters replace it instead of being added to it.
void typeSiteName(TlsWindow& w, const QString& name) {
    w.h->SiteName->setFocus();
    w.h->SiteName->lineEdit()->selectAll();
    QTest::keyClicks(w.h->SiteName->lineEdit(), name);
}

} // namespace

TEST(LoginSite, AnotherSiteChosenWhileTheGreetingWaitsGetsNothingOfTheLogin) {
    const struct {
        const char* name;
        std::function<void(TlsWindow&)> chooseOther;
    } choices[] = {
        {"picked", [](TlsWindow& w) { w.pick("B"); }},
        {"typed", [](TlsWindow& w) { typeSiteName(w, "B"); }},
    };
    for (const char* security : {"None", "Explicit"}) {
        for (const auto& choice : choices) {
            SCOPED_TRACE(std::string(security) + ", B " + choice.name);
            const bool tls = std::string(security) != "None";
            TlsWindow w;
            ScriptedFtpServer other; // where site B lives
            // Both servers show the same certificate, so the pin check further down depends on the
            // site name the pin is stored under, not on the fingerprint.
            other.setTls(w.identity.certificate, w.identity.key);
            w.storeSite("A", security);
            w.storeSite("B", security);
            storeLogin(w, "A", "alice", "a-secret", w.server.port());
            storeLogin(w, "B", "bert", "b-secret", other.port());
            w.server.setGreeting({""}); // the greeting comes once B is chosen
            w.pick("A");
            w.h.dialogs().answerQuestion(0);
            // Must be set up before the click: the greeting is sent from this action, and without
            // it the login would have nothing to go on with.
            const auto chooseWhileWaiting = whenTrue([&] { return w.server.clientConnected(); },
                                                     [&] {
                                                         choice.chooseOther(w);
                                                         w.server.send(kGreeting);
                                                     });
            w.click(w.h->bbLogin);
            ASSERT_EQ(w.state(), "ONLINE");
            EXPECT_EQ(w.h->SiteName->currentText(), "B");
            EXPECT_TRUE(w.server.hasReceived("USER alice"));
            EXPECT_TRUE(w.server.hasReceived("PASS a-secret"));
            EXPECT_FALSE(w.server.hasReceived("USER bert"));
            EXPECT_FALSE(w.server.hasReceived("PASS b-secret"));
            EXPECT_EQ(other.connections(), 0);
            if (tls) {
                ASSERT_EQ(w.h.dialogs().shown().size(), 1u);
                EXPECT_TRUE(w.h.dialogs().shown()[0].text.contains("\"A\""));
                EXPECT_EQ(TlsWindow::stored("A", "CertSHA256"), storedFingerprint(w.identity.certificate));
                // B has the same security as A but still has no pin, so its own first login below
                // needs an answer to the certificate question again.
                EXPECT_EQ(TlsWindow::stored("B", "CertSHA256"), "<missing>");
            }

            // The choice holds for the next login.
            w.click(w.h->bbLogoff);
            w.h.dialogs().answerQuestion(0);
            w.click(w.h->bbLogin);
            EXPECT_EQ(w.state(), "ONLINE");
            EXPECT_TRUE(other.hasReceived("USER bert"));
            EXPECT_TRUE(other.hasReceived("PASS b-secret"));
            w.click(w.h->bbLogoff);
        }
    }
}
