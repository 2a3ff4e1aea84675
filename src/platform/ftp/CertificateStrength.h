// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Certificates too weak to trust however the user answers, as current TLS libraries
// refuse them: an RSA or DSA key under 2048 bits, or a signature made with MD2, MD4, MD5
// or SHA-1, which can be forged. Such a certificate is never offered for a pin.
#include <QByteArray>
#include <QList>
#include <optional>
#include <string>

class QSslCertificate;

inline constexpr int kLeastKeyBits = 2048;

// Why the server's chain (its own certificate first) is too weak, in words; nothing when
// it is not. The signature of a self-signed authority is not looked at: the trust store
// vouches for it, not its signature.
std::optional<std::string> CertificateWeakness(const QList<QSslCertificate>& chain);

// The object identifier of a certificate's signature algorithm, its DER content bytes;
// empty when the DER is not that of a certificate.
QByteArray SignatureAlgorithmOid(const QByteArray& der);
