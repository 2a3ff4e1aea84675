// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCertificates.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <functional>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The free function is part of the type, so a smart pointer is built from the raw pointer alone.
template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Throwing ends the test at the OpenSSL step that failed, before an incomplete certificate can
// reach it.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// DSA keys need their parameters made first.
Key dsaKey(int bits) {
    using Context = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
    Context paramContext(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr));
    EVP_PKEY* params = nullptr;
    check(paramContext && EVP_PKEY_paramgen_init(paramContext.get()) == 1 &&
              EVP_PKEY_CTX_set_dsa_paramgen_bits(paramContext.get(), bits) == 1 &&
              EVP_PKEY_paramgen(paramContext.get(), &params) == 1,
          "DSA parameters");
    // Takes ownership before the next check can throw; params stays valid as a plain pointer until
    // the function returns.
    const Key kept(params);
    Context keyContext(EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr));
    EVP_PKEY* key = nullptr;
    check(keyContext && EVP_PKEY_keygen_init(keyContext.get()) == 1 &&
              EVP_PKEY_keygen(keyContext.get(), &key) == 1,
          "DSA key");
    return Key(key);
}

// Chooses the key by what is to be wrong with the certificate. The two digest cases get 2048 bits,
// so that their key is long enough and the digest alone is at fault; None ends in the last branch
// with P-256.
Key newKey(Weakness weakness) {
    Key key;
    if (weakness == Weakness::Rsa1024) {
        key.reset(EVP_RSA_gen(1024));
    } else if (weakness == Weakness::Dsa1024) {
        key = dsaKey(1024);
    } else if (weakness == Weakness::Md5Signature || weakness == Weakness::Sha1Signature) {
        // EC keys sign with neither; RSA does.
        key.reset(EVP_RSA_gen(2048));
    } else {
        key.reset(EVP_EC_gen("P-256"));
    }
    check(key != nullptr, "key generation");
    return key;
}

// The short-key cases still sign with SHA-256, which leaves the key as the only thing wrong with
// them.
const EVP_MD* digestOf(Weakness weakness) {
    if (weakness == Weakness::Md5Signature) return EVP_md5();
    if (weakness == Weakness::Sha1Signature) return EVP_sha1();
    return EVP_sha256();
}

// QSslKey has to be told which algorithm a PEM key uses. The default covers the EC keys, the only
// other kind newKey makes.
QSsl::KeyAlgorithm algorithmOf(const EVP_PKEY* key) {
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
        return QSsl::Rsa;
    case EVP_PKEY_DSA:
        return QSsl::Dsa;
    default:
        return QSsl::Ec;
    }
}

QByteArray pemOf(const std::function<int(BIO*)>& write) {
    Bio bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()) == 1, "PEM output");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, which is freed on return, so they are copied into the array
    // here.
    return QByteArray(data, qsizetype(size));
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    // The context names both certificates because values such as "hash" and "keyid" are computed
    // from them. The subject's public key and the issuer's own key identifier must therefore be in
    // place before the call.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "extension");
    // X509_add_ext stores a duplicate, which is why ext is still freed here; -1 appends it after
    // the extensions already there.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

std::string alternativeNames(const QStringList& names) {
    std::string list;
    for (const QString& name : names) {
        if (!list.empty()) list += ',';
        list += QHostAddress(name).isNull() ? "DNS:" : "IP:";
        list += name.toStdString();
    }
    return list;
}

// Signs a certificate for key's public half with signer (its own key when self-signed).
TestIdentity makeIdentity(const QString& commonName, const QStringList& names, bool authority,
                          const TestIdentity* issuer, Validity validity = Validity::Current,
                          Weakness weakness = Weakness::None) {
    Key key = newKey(weakness);
    Certificate cert(X509_new());
    check(cert != nullptr, "certificate");
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // With the top bit cleared the number fits 16 bytes as a positive DER integer: a first byte of
    // 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    constexpr long kDay = 60L * 60 * 24;
    // Seconds from now: when the certificate starts and stops being valid.
    const std::pair<long, long> span = validity == Validity::Expired       ? std::pair(-60 * kDay, -30 * kDay)
                                       : validity == Validity::NotYetValid ? std::pair(30 * kDay, 60 * kDay)
                                                                           : std::pair(-3600L, 30 * kDay);
    // Both ends are offsets from the current time. An expired certificate runs from 60 to 30 days
    // ago, one not yet valid from 30 to 60 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), span.first);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), span.second);
    // Has to come before the extensions, as the subject key identifier is a hash of this key.
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Zefrun tests"), -1, -1, 0);
    const std::string cn = commonName.toStdString();
    // Taken as UTF-8 as it is, past the usual 64 characters and with any control in it,
    // as a hostile server's certificate may be.
    X509_NAME_add_entry_by_txt(subject, "CN", V_ASN1_UTF8STRING,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), int(cn.size()), -1, 0);

    Certificate issuerCert;
    Key issuerKey;
    // A TestIdentity holds Qt objects while signing needs OpenSSL ones, so the issuer is turned
    // into PEM and read back.
    if (issuer) {
        const QByteArray certPem = issuer->certificate.toPem();
        const QByteArray keyPem = issuer->key.toPem();
        Bio cb(BIO_new_mem_buf(certPem.constData(), int(certPem.size())));
        Bio kb(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())));
        issuerCert.reset(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
        issuerKey.reset(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
        check(issuerCert && issuerKey, "issuer");
        X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert.get()));
    } else {
        // The name is copied, so the subject must be complete by now; entries added later would be
        // missing from the issuer.
        X509_set_issuer_name(cert.get(), subject);
    }
    X509* signerCert = issuer ? issuerCert.get() : cert.get();
    addExtension(cert.get(), signerCert, NID_basic_constraints, authority ? "critical,CA:TRUE" : "CA:FALSE");
    addExtension(cert.get(), signerCert, NID_subject_key_identifier, "hash");
    // "keyid" copies the issuer's subject key identifier, which exists because the line above
    // gives one to every certificate made here.
    if (issuer) addExtension(cert.get(), signerCert, NID_authority_key_identifier, "keyid");
    if (authority) addExtension(cert.get(), signerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (!names.isEmpty()) addExtension(cert.get(), signerCert, NID_subject_alt_name, alternativeNames(names));
    // Signing comes last because the signature covers all fields set above. X509_sign returns the
    // signature's length, so success is any positive value, not 1.
    check(X509_sign(cert.get(), issuer ? issuerKey.get() : key.get(), digestOf(weakness)) > 0, "signing");

    TestIdentity identity;
    identity.certificate = QSslCertificate(pemOf([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); }));
    identity.key =
        QSslKey(pemOf([&](BIO* b) {
                    // With no cipher and no passphrase the key is written unencrypted, so QSslKey
                    // can read it without asking for one.
                    return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                }),
                algorithmOf(key.get()));
    // Qt's constructors do not throw on PEM they cannot read; they leave a null object, which is
    // caught here.
    check(!identity.certificate.isNull() && !identity.key.isNull(), "conversion for Qt");
    return identity;
}

} // namespace

TestIdentity selfSignedIdentity(const QString& commonName, const QStringList& names, Validity validity) {
    return makeIdentity(commonName, names, false, nullptr, validity);
}

// Passes no names, so the certificate has no alternative names and carries only its CN.
TestIdentity weakIdentity(const QString& commonName, Weakness weakness, bool authority) {
    return makeIdentity(commonName, {}, authority, nullptr, Validity::Current, weakness);
}

TestIdentity authorityIdentity(const QString& commonName) {
    return makeIdentity(commonName, {}, true, nullptr);
}

// The authority must come with its private key, since that key signs the new certificate.
TestIdentity issuedIdentity(const TestIdentity& authority, const QString& commonName,
                            const QStringList& names) {
    return makeIdentity(commonName, names, false, &authority);
}

std::string storedFingerprint(const QSslCertificate& certificate) {
    return certificate.digest(QCryptographicHash::Sha256).toHex().toUpper().toStdString();
}

std::string shownFingerprint(const QSslCertificate& certificate) {
    const std::string hex = storedFingerprint(certificate);
    std::string shown;
    // Walks the 64 digits in pairs with a colon before each pair but the first: "A1B2" becomes
    // "A1:B2", and a whole fingerprint 95 characters.
    for (size_t i = 0; i < hex.size(); i += 2)
        shown += (i ? ":" : "") + hex.substr(i, 2);
    return shown;
}
