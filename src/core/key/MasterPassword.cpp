// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/MasterPassword.h"

#include "core/key/RandomBytes.h"
#include "platform/system/Exception.h"
#include "platform/system/SecretMemory.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>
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
std::string derivedKey(const MasterLock& lock, const std::string& password) {
    QByteArray raw(qsizetype(kKeyBytes), '\0');
    const int result =
        argon2id_hash_raw(lock.passes, lock.memoryKiB, lock.lanes, password.data(), password.size(),
                          lock.salt.data(), lock.salt.size(), raw.data(), size_t(raw.size()));
    if (result != ARGON2_OK)
        throw Exception(std::string("the master password's key cannot be derived: ") +
                        argon2_error_message(result));
    std::string key = raw.toHex().toStdString();
    WipeSecret(raw);
    return key;
}

// The check is a hash of the key under a label of its own: it tells whether a password
// is right and gives nothing of the key.
std::string checkOf(const std::string& key) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray("Zefrun master password check\n"));
    hash.addData(QByteArray::fromStdString(key));
    return hash.result().toStdString();
}

bool sameBytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

} // namespace

std::pair<MasterLock, std::string> NewMasterLock(const std::string& password, uint32_t passes,
                                                 uint32_t memoryKiB) {
    MasterLock lock{SystemRandomBytes(kSaltBytes), passes, memoryKiB, kMasterLanes, {}};
    std::string key = derivedKey(lock, password);
    lock.check = checkOf(key);
    return {lock, key};
}

bool BelowMasterCosts(const MasterLock& lock) {
    return lock.passes < kMasterPasses || lock.memoryKiB < kMasterMemoryKiB;
}

std::optional<std::string> OpenMasterLock(const MasterLock& lock, const std::string& password) {
    std::string key = derivedKey(lock, password);
    if (!sameBytes(checkOf(key), lock.check)) return std::nullopt;
    return key;
}

std::optional<std::string> MasterPasswordWeakness(const std::string& password) {
    // The long ones among the passwords found most often in published leaks, and walks
    // along the keyboard; the shorter ones fall to the length.
    static const char* const kCommon[] = {
        "123456789012",     "1234567890123", "12345678901234",   "123456789123",     "password1234",
        "passwordpassword", "qwertyuiopas",  "qwertyuiop12",     "qwerty123456",     "1q2w3e4r5t6y",
        "iloveyou1234",     "administrator", "letmeinletmein",   "trustno1trustno1", "asdfghjklqwe",
        "abcdefghijkl",     "abc123abc123",  "passw0rdpassw0rd", "zaq12wsxcde3",     "qazwsxedcrfv",
        "welcome12345",     "changeme1234"};
    const QString typed = QString::fromUtf8(password.data(), qsizetype(password.size()));
    if (size_t(typed.toUcs4().size()) < kMasterPasswordMinimum)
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
