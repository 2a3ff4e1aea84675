// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TNMFTP client set to TLS against the scripted server showing a throwaway
// self-signed certificate, recording every event and every certificate question.
#include "RecordingClient.h"
#include "TestCertificates.h"

#include <QSslError>
#include <memory>
#include <string>
#include <vector>

inline const Lines kAuth = {"AUTH TLS", "234 AUTH TLS successful.\r\n"};
inline const Lines kProtect = {"PBSZ 0", "200 PBSZ 0 successful\r\n", "PROT P",
                               "200 Protection set to Private\r\n"};

struct CertificateQuestion {
    QSslCertificate certificate;
    QList<QSslError> errors;
};

struct TlsSession : RecordingClient {
    TestIdentity identity;
    int errors = 0;
    std::vector<CertificateQuestion> questions;
    bool trust = true;

    explicit TlsSession(TFtpSecurity security, TestIdentity shown = selfSignedIdentity("zefrun-site"))
        : identity(std::move(shown)) {
        server.setTls(identity.certificate, identity.key);
        server.setImplicitTls(security == TFtpSecurity::Implicit);
        ftp->Security = security;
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
};
