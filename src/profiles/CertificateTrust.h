// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's certificate question (CertificatePin.h): an unknown certificate is asked
// about with "Trust", a changed one with "Trust the new certificate".
#include "core/sites/CertificatePin.h"

// Asks the user about the certificate the site shows; true trusts it.
bool AskToTrustCertificate(const PinCheck& check, const QSslCertificate& certificate,
                           const QList<QSslError>& errors);
