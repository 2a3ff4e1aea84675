// SPDX-License-Identifier: GPL-3.0-or-later
// The signature algorithm read from a certificate's DER, on arbitrary bytes: it never
// reads past them, and what it names is a run of them, found again in the same place
// when more bytes follow.
#include "platform/ftp/CertificateStrength.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray der(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray oid = SignatureAlgorithmOid(der);
    require(oid.size() <= der.size());
    require(oid.isEmpty() || der.contains(oid));
    // Bytes after a certificate are no part of it.
    require(SignatureAlgorithmOid(der + QByteArray(16, '\x30')) == oid || oid.isEmpty());
    return 0;
}
