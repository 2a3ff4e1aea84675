// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Secret Service session through which a secret crosses the bus: enciphered
// (dh-ietf1024-sha256-aes128-cbc-pkcs7: a Diffie-Hellman exchange in the 1024-bit group
// of RFC 2409, HKDF-SHA256 to an AES-128 key, CBC with PKCS#7 padding), or in the clear
// ("plain") only where the service offers no such session.
#include <QByteArray>
#include <QDBusObjectPath>
#include <QString>
#include <optional>

class SecretTransport {
public:
    SecretTransport() = default;
    SecretTransport(const SecretTransport&) = delete;
    SecretTransport& operator=(const SecretTransport&) = delete;
    // Closes the session.
    ~SecretTransport();

    // Opens the session; why it could not be, else nothing. noService: the session bus
    // has no Secret Service at all.
    std::optional<QString> Open(bool& noService);
    QDBusObjectPath Session() const { return session_; }
    // The Secret struct's parameters and value for plain: an IV and plain enciphered.
    std::optional<QString> Encode(const QByteArray& plain, QByteArray& parameters, QByteArray& value) const;

private:
    QDBusObjectPath session_;
    QByteArray aesKey_; // empty for a plain session
};
