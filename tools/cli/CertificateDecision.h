// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certificate question of a run, answered without a prompt: only the fingerprint given
// with --trust-fingerprint is trusted. The one refused is kept for the error line.
#include "core/sites/CertificatePin.h"
#include "core/sites/CertificateText.h"

#include <QList>
#include <QSslError>
#include <optional>
#include <string>

class CertificateDecision {
public:
    explicit CertificateDecision(std::string trusted) : trusted_(std::move(trusted)) {}

    bool operator()(const PinCheck& check, const QSslCertificate& certificate,
                    const QList<QSslError>& errors) {
        if (!trusted_.empty() && SameFingerprint(trusted_, check.shown)) return true;
        refused_ = check;
        problems_ = CertificateErrorLines(errors).join("; ").toStdString();
        described_ = CertificateFieldLines(certificate).join("; ").toStdString();
        return false;
    }
    // Why the login failed, when it was this certificate.
    std::optional<std::string> why() const {
        if (!refused_) return std::nullopt;
        const std::string shown = ShownFingerprint(refused_->shown).toStdString();
        std::string why = refused_->outcome == PinCheck::Changed
                              ? "the certificate changed: pinned SHA-256 " +
                                    ShownFingerprint(refused_->pinned).toStdString() + ", shown SHA-256 " +
                                    shown
                              : "the certificate is not pinned for this site: SHA-256 " + shown;
        if (!problems_.empty()) why += " (" + problems_ + ")";
        why += trusted_.empty() ? "; if it is the site's, run again with --trust-fingerprint " + shown
                                : "; not the --trust-fingerprint given";
        // The server's own texts come last, each escaped on the one line, so none can
        // stand before the fingerprint or end the line.
        return why + "; as the server describes it: " + described_;
    }

private:
    std::string trusted_;
    std::optional<PinCheck> refused_;
    std::string problems_;
    std::string described_;
};
