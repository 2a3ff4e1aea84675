#pragma once
// A TNMFTP client set to TLS against the scripted server showing a throwaway
// self-signed certificate, recording every event and every certificate question.
#include "ScriptedFtpServer.h"
#include "TestCertificates.h"
#include "platform/ftp/NMFTP.h"

#include <QSslError>
#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

inline Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline const Lines kGreeting = {"220 zefrun.test (glFTPd 2.x Linux+TLS) ready.\r\n"};
inline const Lines kAuth = {"AUTH TLS", "234 AUTH TLS successful.\r\n"};
inline const Lines kProtect = {"PBSZ 0", "200 PBSZ 0 successful\r\n", "PROT P",
                               "200 Protection set to Private\r\n"};
inline const Lines kUserPass = {
    "USER bob",
    "331 Password required for bob.\r\n",
    "PASS ",
    "230-Welcome to zefrun.test\r\n",
    "230- glFTPd scripted for tests\r\n",
    "230 User logged in.\r\n",
};

struct CertificateQuestion {
    QSslCertificate certificate;
    QList<QSslError> errors;
};

struct TlsSession {
    TestIdentity identity;
    ScriptedFtpServer server;
    std::unique_ptr<TNMFTP> ftp = std::make_unique<TNMFTP>();
    Lines statuses;
    int connects = 0;
    int disconnects = 0;
    int errors = 0;
    std::vector<CertificateQuestion> questions;
    bool trust = true;

    explicit TlsSession(TFtpSecurity security, TestIdentity shown = selfSignedIdentity("zefrun.test"))
        : identity(std::move(shown)) {
        server.setTls(identity.certificate, identity.key);
        server.setImplicitTls(security == TFtpSecurity::Implicit);
        ftp->Security = security;
        ftp->Host = server.host();
        ftp->Port = server.port();
        ftp->UserID = "bob";
        ftp->Password = "secret";
        ftp->OnStatus = [this](const std::string& s) { statuses.push_back(s); };
        ftp->OnConnect = [this] { ++connects; };
        ftp->OnDisconnect = [this] { ++disconnects; };
        ftp->OnError = [this](int, const std::string&) { ++errors; };
        ftp->OnVerifyCertificate = [this](const QSslCertificate& c, const QList<QSslError>& e) {
            questions.push_back({c, e});
            return trust;
        };
    }

    // The whole login as the status texts show it, when nothing goes wrong.
    static Lines login(TFtpSecurity security) {
        if (security == TFtpSecurity::Explicit) return concat({kGreeting, kAuth, kProtect, kUserPass});
        return concat({kGreeting, kProtect, kUserPass});
    }

    // Runs an operation and returns the text it failed with ("" when it did not fail).
    template <typename Op> static std::string failureOf(Op op) {
        try {
            op();
        } catch (const EFTPError& e) {
            return e.Message();
        }
        return {};
    }
};
