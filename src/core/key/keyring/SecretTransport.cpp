// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/keyring/SecretTransport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <string.h>

namespace {

// Agrees on a session with the Secret Service and encodes secrets for it. Open makes a
// Diffie-Hellman key pair, trades public values through OpenSession and has aesKeyOf derive
// aesKey_ from the shared number. If that session is refused though the service is there, Open
// asks for a plain one and aesKey_ stays empty, which Encode takes as the sign to pass the bytes
// on unchanged. Open must therefore succeed before Encode is called; the destructor wipes the key
// and closes the session.
const QString kService = QStringLiteral("org.freedesktop.secrets");
const char kEnciphered[] = "dh-ietf1024-sha256-aes128-cbc-pkcs7";
constexpr int kCallBoundMs = 25000;
// The 1024-bit prime's length, 1024 / 8 = 128 bytes; our public value and the shared number are
// both padded to it.
constexpr int kPrimeBytes = 128;
constexpr int kAesBytes = 16;

struct BnDeleter {
    // Zeroes the number before freeing it, which matters for the private exponent and the shared
    // number.
    void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

Bn bn(BIGNUM* n) {
    return Bn(n);
}

QByteArray bytesOf(const BIGNUM* n, int size) {
    QByteArray out(size, '\0');
    // Pads with zeros on the left: a number that fits in 127 bytes still gives 128. Without the
    // padding such a shared number would derive a different key. The numbers passed here are
    // remainders modulo the prime, so they fit.
    BN_bn2binpad(n, reinterpret_cast<unsigned char*>(out.data()), size);
    return out;
}

// HKDF-SHA256 of the shared secret, no salt and no info, as the session's algorithm names.
QByteArray aesKeyOf(QByteArray& shared) {
    QByteArray key(kAesBytes, '\0');
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> kdf(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    size_t size = kAesBytes;
    // The chain stops at the first OpenSSL step that fails. size goes in as the room in key and
    // comes back as the bytes derived, so it is compared again at the end.
    const bool derived =
        kdf && EVP_PKEY_derive_init(kdf.get()) > 0 && EVP_PKEY_CTX_set_hkdf_md(kdf.get(), EVP_sha256()) > 0 &&
        EVP_PKEY_CTX_set1_hkdf_key(kdf.get(), reinterpret_cast<const unsigned char*>(shared.constData()),
                                   shared.size()) > 0 &&
        EVP_PKEY_derive(kdf.get(), reinterpret_cast<unsigned char*>(key.data()), &size) > 0 &&
        size == kAesBytes;
    ::explicit_bzero(shared.data(), static_cast<size_t>(shared.size()));
    // An empty array is the failure sign that Open tests for; it must not reach Encode, where an
    // empty key means a plain session.
    return derived ? key : QByteArray();
}

QDBusMessage openSession(const QString& algorithm, const QVariant& input) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
    // OpenSession's input is itself of variant type, so the value is wrapped in a QDBusVariant: a
    // byte array for the enciphered session, a string for the plain one.
    message << algorithm << QVariant::fromValue(QDBusVariant(input));
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallBoundMs);
}

bool serviceMissing(const QDBusMessage& reply) {
    // Errors that mean nobody owns the name or there is no bus. Any other refusal, such as an
    // algorithm the service does not know, leaves the plain session to be tried.
    static const QStringList names = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
    };
    return names.contains(reply.errorName());
}

} // namespace

SecretTransport::~SecretTransport() {
    if (!aesKey_.isEmpty()) ::explicit_bzero(aesKey_.data(), static_cast<size_t>(aesKey_.size()));
    // The path is empty when no session was opened, and there is nothing to close.
    if (session_.path().isEmpty()) return;
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kService, session_.path(),
                                       QStringLiteral("org.freedesktop.Secret.Session"),
                                       QStringLiteral("Close")),
        QDBus::Block, kCallBoundMs);
}

std::optional<QString> SecretTransport::Open(bool& noService) {
    noService = false;
    Bn prime = bn(BN_get_rfc2409_prime_1024(nullptr));
    Bn generator = bn(BN_new());
    Bn mine = bn(BN_secure_new());
    Bn ours = bn(BN_new());
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_secure_new(), BN_CTX_free);
    // The null checks come first, so the arithmetic never meets a missing number. ours becomes
    // 2^mine mod prime: with a toy prime of 23 and mine = 5, 32 mod 23 = 9. A peer with exponent 3
    // sends 8, and both sides reach 16 (8^5 mod 23 and 9^3 mod 23).
    if (!prime || !generator || !mine || !ours || !ctx || !BN_set_word(generator.get(), 2) ||
        !BN_priv_rand_range(mine.get(), prime.get()) ||
        !BN_mod_exp_mont_consttime(ours.get(), generator.get(), mine.get(), prime.get(), ctx.get(), nullptr))
        return QStringLiteral("the keyring's session key could not be made");
    QDBusMessage reply = openSession(kEnciphered, bytesOf(ours.get(), kPrimeBytes));
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2) {
        const QByteArray theirs = reply.arguments().at(0).value<QDBusVariant>().variant().toByteArray();
        Bn peer =
            bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(theirs.constData()), theirs.size(), nullptr));
        Bn shared = bn(BN_secure_new());
        // Kept before the key is agreed, so the destructor closes the session even when a later
        // step fails.
        session_ = reply.arguments().at(1).value<QDBusObjectPath>();
        if (!peer || !shared ||
            !BN_mod_exp_mont_consttime(shared.get(), peer.get(), mine.get(), prime.get(), ctx.get(), nullptr))
            return QStringLiteral("the keyring's session key could not be agreed");
        QByteArray sharedBytes = bytesOf(shared.get(), kPrimeBytes);
        aesKey_ = aesKeyOf(sharedBytes);
        if (aesKey_.isEmpty()) return QStringLiteral("the keyring's session key could not be derived");
        return std::nullopt;
    }
    if (serviceMissing(reply)) {
        noService = true;
        return QStringLiteral("the session has no Secret Service: ") + reply.errorMessage();
    }
    // A service without the enciphered session: the secret crosses the session bus alone.
    reply = openSession(QStringLiteral("plain"), QString());
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return QStringLiteral("the desktop keyring refused a session: ") + reply.errorMessage();
    // Argument 0 is not read, as a plain session has no public value to trade.
    session_ = reply.arguments().at(1).value<QDBusObjectPath>();
    return std::nullopt;
}

std::optional<QString> SecretTransport::Encode(const QByteArray& plain, QByteArray& parameters,
                                               QByteArray& value) const {
    if (aesKey_.isEmpty()) {
        // Without a cipher there is no initialisation vector to send.
        parameters.clear();
        value = plain;
        return std::nullopt;
    }
    // A fresh initialisation vector for each secret, one AES block long; the service needs it to
    // decipher, so it travels as the Secret's parameters.
    parameters.resize(16);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(parameters.data()), 16) != 1)
        return QStringLiteral("no random bytes for the keyring's session");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(),
                                                                           EVP_CIPHER_CTX_free);
    // The padding adds 1 to 16 bytes, so 16 more is enough for any length, a full last block
    // included.
    value.resize(plain.size() + 16);
    int written = 0;
    int last = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(aesKey_.constData());
    const auto* iv = reinterpret_cast<const unsigned char*>(parameters.constData());
    auto* out = reinterpret_cast<unsigned char*>(value.data());
    if (!cipher || EVP_EncryptInit_ex(cipher.get(), EVP_aes_128_cbc(), nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(cipher.get(), out, &written,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) != 1 ||
        EVP_EncryptFinal_ex(cipher.get(), out + written, &last) != 1)
        return QStringLiteral("the secret could not be enciphered for the keyring");
    // Cut to what was written: for 20 bytes of plain the buffer is 36, the update writes 16 and
    // the final block 16, leaving 32.
    value.resize(written + last);
    return std::nullopt;
}
