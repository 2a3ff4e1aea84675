// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certificate question of a run, answered without a prompt: only the fingerprint given
// with --trust-fingerprint is trusted. The one refused is kept for the error line.
#include "CliText.h"
#include "core/sites/CertificatePin.h"

#include <QList>
#include <QSslError>
#include <optional>
#include <string>

class CertificateDecision {
public:
    explicit CertificateDecision(std::string trusted) : trusted_(std::move(trusted)) {}

    bool operator()(const PinCheck& check, const QList<QSslError>& errors) {
        if (!trusted_.empty() && SameFingerprint(trusted_, check.shown)) return true;
        refused_ = check;
        problems_ = CertificateProblems(errors);
        return false;
    }
    // Why the login failed, when it was this certificate.
    std::optional<std::string> Why() const {
        if (!refused_) return std::nullopt;
        const std::string shown = ShownFingerprint(refused_->shown).toStdString();
        std::string why = refused_->outcome == PinCheck::Changed
                              ? "the certificate changed: pinned SHA-256 " +
                                    ShownFingerprint(refused_->pinned).toStdString() + ", shown SHA-256 " +
                                    shown
                              : "the certificate is not pinned for this site: SHA-256 " + shown;
        if (!problems_.empty()) why += " (" + ShownText(problems_) + ")";
        if (!trusted_.empty()) return why + "; not the --trust-fingerprint given";
        return why + "; if it is the site's, run again with --trust-fingerprint " + shown;
    }

private:
    std::string trusted_;
    std::optional<PinCheck> refused_;
    std::string problems_;
};
