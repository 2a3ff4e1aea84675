// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/KeyProtection.h"

#include "core/RandomBytes.h"
#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

#include <QByteArray>

namespace {

using namespace StoreLayout;

// Reads how the store's cipher key is protected and makes the random texts for new keys and
// keyring items. No program key or no protection value means an unprotected store. A value that is
// there but cannot be understood raises an exception instead, so a damaged record is never taken
// for an unprotected one.
std::string randomHex(size_t bytes) {
    return QByteArray::fromStdString(SystemRandomBytes(bytes)).toHex().toStdString();
}

[[noreturn]] void damaged(const std::string& value) {
    throw Exception(std::string("the store's record of how the saved passwords are protected is damaged (") +
                    kOptionsKey + "\\" + value + "); nothing was read");
}

std::string hexValue(TRegIniFile& reg, const char* name) {
    const std::string text = reg.ReadString(kOptionsKey, name, "");
    const QByteArray bytes = QByteArray::fromStdString(text);
    const QByteArray raw = QByteArray::fromHex(bytes);
    // fromHex skips characters that are not hex digits, so the bytes are turned back and compared:
    // "A1F0" passes, "A1 F0" does not. A missing value gives no bytes and is refused too.
    if (raw.isEmpty() || raw.toHex() != bytes.toLower()) damaged(name);
    return raw.toStdString();
}

} // namespace

ProtectionRecord ReadProtection() {
    TRegIniFile reg("");
    ProtectionRecord record;
    if (!reg.OpenKey(kProgramKey, false)) return record;
    const std::string kind = reg.ReadString(kOptionsKey, kProtectionValue, "");
    if (kind.empty()) return record;
    if (kind == kKeyringProtection) {
        record.kind = Protection::Keyring;
        record.keyringItem = reg.ReadString(kOptionsKey, kKeyringItemValue, "");
        if (record.keyringItem.empty()) damaged(kKeyringItemValue);
        return record;
    }
    // An unknown kind stops here, before any master password value is read.
    if (kind != kMasterProtection) damaged(kProtectionValue);
    record.kind = Protection::MasterPassword;
    record.lock.salt = hexValue(reg, kMasterSaltValue);
    record.lock.check = hexValue(reg, kMasterCheckValue);
    if (!ReadMasterCost(reg.ReadString(kOptionsKey, kMasterCostValue, ""), record.lock))
        damaged(kMasterCostValue);
    return record;
}

std::string ProtectionText(Protection kind) {
    switch (kind) {
    case Protection::Keyring:
        return "the desktop keyring";
    case Protection::MasterPassword:
        return "a master password";
    case Protection::None:
        break;
    }
    return "no protection";
}

std::string NewRandomKey() {
    // 32 random bytes make a key of 64 hex digits.
    return randomHex(32);
}

std::string NewKeyringItemId() {
    return randomHex(16);
}
