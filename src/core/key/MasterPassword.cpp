// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/MasterPassword.h"

#include "core/key/RandomBytes.h"
#include "platform/system/Exception.h"
#include "platform/system/SecretMemory.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QScopeGuard>
#include <QString>
#include <algorithm>
#include <argon2.h>
#include <cstdio>

namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
// Reading a stored lock: costs beyond these are damage, not a choice anyone made.
constexpr uint32_t kMostPasses = 64;
constexpr uint32_t kMostMemoryKiB = 4u * 1024 * 1024;
constexpr uint32_t kMostLanes = 16;

// The cipher takes any bytes as its key; hexadecimal keeps the key printable text.
SecretBytes derivedKey(const MasterLock& lock, const SecretBytes& password) {
    SecretBytes raw = SecretBytes::zeroed(kKeyBytes);
    const int result =
        argon2id_hash_raw(lock.passes, lock.memoryKiB, lock.lanes, password.data(), password.size(),
                          lock.salt.data(), lock.salt.size(), raw.data(), raw.size());
    if (result != ARGON2_OK)
        throw Exception(std::string("the master password's key cannot be derived: ") +
                        argon2_error_message(result));
    return raw.toHex();
}

// The check is a hash of the key under a label of its own: it tells whether a password
// is right and gives nothing of the key.
std::string checkOf(const SecretBytes& key) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("Zefrun master password check\n"));
    hash.addData(QByteArrayView(key.data(), qsizetype(key.size())));
    std::string check = hash.result().toStdString();
    // The hash keeps the key's last bytes in its block buffer; a block of zeros replaces them.
    hash.reset();
    hash.addData(QByteArray(64, '\0'));
    return check;
}

} // namespace

std::pair<MasterLock, SecretBytes> NewMasterLock(const SecretBytes& password, uint32_t passes,
                                                 uint32_t memoryKiB) {
    MasterLock lock{SystemRandomBytes(kSaltBytes), passes, memoryKiB, kMasterLanes, {}};
    SecretBytes key = derivedKey(lock, password);
    lock.check = checkOf(key);
    return {lock, std::move(key)};
}

bool BelowMasterCosts(const MasterLock& lock) {
    return lock.passes < kMasterPasses || lock.memoryKiB < kMasterMemoryKiB;
}

std::optional<SecretBytes> OpenMasterLock(const MasterLock& lock, const SecretBytes& password) {
    SecretBytes key = derivedKey(lock, password);
    if (!SecretBytes::sameBytes(checkOf(key), lock.check)) return std::nullopt;
    return key;
}

std::optional<std::string> MasterPasswordWeakness(std::string_view password) {
    // The long ones among the passwords found most often in published leaks, and walks
    // along the keyboard; the shorter ones fall to the length.
    static const char* const kCommon[] = {
        "123456789012",     "1234567890123", "12345678901234",   "123456789123",     "password1234",
        "passwordpassword", "qwertyuiopas",  "qwertyuiop12",     "qwerty123456",     "1q2w3e4r5t6y",
        "iloveyou1234",     "administrator", "letmeinletmein",   "trustno1trustno1", "asdfghjklqwe",
        "abcdefghijkl",     "abc123abc123",  "passw0rdpassw0rd", "zaq12wsxcde3",     "qazwsxedcrfv",
        "welcome12345",     "changeme1234"};
    QString typed = QString::fromUtf8(password.data(), qsizetype(password.size()));
    const auto wipe = qScopeGuard([&] { WipeSecret(typed); });
    // Characters, not UTF-16 units: a pair of surrogates is one.
    const auto characters =
        size_t(std::count_if(typed.begin(), typed.end(), [](QChar c) { return !c.isLowSurrogate(); }));
    if (characters < kMasterPasswordMinimum)
        return "it has fewer than " + std::to_string(kMasterPasswordMinimum) + " characters";
    if (typed.count(typed.front()) == typed.size()) return std::string("it repeats one character");
    for (const char* common : kCommon)
        if (typed.compare(QLatin1String(common), Qt::CaseInsensitive) == 0)
            return std::string("it is a common password");
    return std::nullopt;
}

std::string MasterCostText(const MasterLock& lock) {
    return "argon2id t=" + std::to_string(lock.passes) + " m=" + std::to_string(lock.memoryKiB) +
           " p=" + std::to_string(lock.lanes);
}

bool ReadMasterCost(const std::string& text, MasterLock& lock) {
    unsigned passes = 0, memory = 0, lanes = 0;
    if (std::sscanf(text.c_str(), "argon2id t=%u m=%u p=%u", &passes, &memory, &lanes) != 3) return false;
    if (passes < ARGON2_MIN_TIME || passes > kMostPasses || lanes < ARGON2_MIN_LANES || lanes > kMostLanes ||
        memory < 8 * lanes || memory > kMostMemoryKiB)
        return false;
    MasterLock read = lock;
    read.passes = passes;
    read.memoryKiB = memory;
    read.lanes = lanes;
    // Only the form MasterCostText writes: no blanks, signs or leading zeros of its own.
    if (MasterCostText(read) != text) return false;
    lock = read;
    return true;
}
