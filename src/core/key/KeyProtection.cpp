// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/KeyProtection.h"

#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QByteArray>

namespace {

using namespace StoreLayout;

// What only a protected store holds. CipherKey is not among them, since an unprotected store keeps
// its key there. ReadProtection treats one of these without a kind as damage.
const char* const kLockValues[] = {kKeyringItemValue, kMasterSaltValue, kMasterCostValue, kMasterCheckValue};

// Never returns, so ReadProtection and hexValue go on after a failed test without an else branch.
// The message names the value at fault, never its contents.
[[noreturn]] void damaged(const std::string& value) {
    throw Exception(std::string("the store's record of how the saved passwords are protected is damaged (") +
                    kOptionsKey + "\\" + value + "); nothing was read");
}

// QByteArray::fromHex skips characters that are not hexadecimal and accepts an odd count, so the
// bytes are turned back into text and compared. "4G1F" decodes to 04 1f, whose text "041f" differs
// from "4g1f", and is refused; "AB" passes, as letter case is ignored. A missing value reads as
// empty and is damage too.
std::string hexValue(TRegIniFile& reg, const char* name) {
    const std::string text = reg.ReadString(kOptionsKey, name, "");
    const QByteArray bytes = QByteArray::fromStdString(text);
    const QByteArray raw = QByteArray::fromHex(bytes);
    if (raw.isEmpty() || raw.toHex() != bytes.toLower()) damaged(name);
    return raw.toStdString();
}

// A REG_SZ value carries its terminating null as part of its data, so it is added here.
std::string text(std::string_view value) {
    return std::string(value) + '\0';
}

// Writes the raw salt and check in the form hexValue reads back: two lowercase digits a byte, then
// the terminator.
std::string hex(const std::string& bytes) {
    return text(QByteArray::fromStdString(bytes).toHex().toStdString());
}

} // namespace

ProtectionRecord ReadProtection() {
    TRegIniFile reg("");
    ProtectionRecord record;
    // A store without the program's key has no record yet, so the default record,
    // Protection::None, stands.
    if (!reg.OpenKey(kProgramKey, false)) return record;
    const std::string kind = reg.ReadString(kOptionsKey, kProtectionValue, "");
    if (kind.empty()) {
        // What reaches a protected key, with no kind to say so: the kind was removed, and
        // taking the store for an unprotected one would put new passwords under a key
        // anyone can set.
        for (const char* lockValue : kLockValues)
            if (reg.ReadValue(kOptionsKey, lockValue)) damaged(kProtectionValue);
        return record;
    }
    if (kind == kKeyringProtection) {
        record.kind = Protection::Keyring;
        record.keyringItem = reg.ReadString(kOptionsKey, kKeyringItemValue, "");
        if (record.keyringItem.empty()) damaged(kKeyringItemValue);
        return record;
    }
    // An unknown kind is refused instead of falling back to None, which would let the CipherKey
    // setting pass for the key in force.
    if (kind != kMasterProtection) damaged(kProtectionValue);
    record.kind = Protection::MasterPassword;
    record.lock.salt = hexValue(reg, kMasterSaltValue);
    record.lock.check = hexValue(reg, kMasterCheckValue);
    // ReadMasterCost fills in the three costs and keeps the salt and check read above. "argon2id
    // t=3 m=131072 p=1" gives 3 passes, 131072 KiB and 1 lane; "t=03" is refused because the costs
    // written out again would differ from the text.
    if (!ReadMasterCost(reg.ReadString(kOptionsKey, kMasterCostValue, ""), record.lock))
        damaged(kMasterCostValue);
    return record;
}

void WriteProtection(RegistryStore& store, const ProtectionRecord& record, std::string_view cipherKey) {
    const RegistryStore::KeyId options = store.CreateKey(RegistryStore::kRoot, {kProgramKey, kOptionsKey});
    // The old record goes before the new one is written. After a change from a master password to
    // None, a salt left behind with no kind would make ReadProtection raise.
    for (const char* name : kProtectionValues)
        store.DeleteValue(options, name);
    switch (record.kind) {
    case Protection::None:
        store.SetValue(options, kCipherKeyValue, REG_SZ, text(cipherKey));
        break;
    case Protection::Keyring:
        store.SetValue(options, kProtectionValue, REG_SZ, text(kKeyringProtection));
        store.SetValue(options, kKeyringItemValue, REG_SZ, text(record.keyringItem));
        break;
    case Protection::MasterPassword:
        store.SetValue(options, kProtectionValue, REG_SZ, text(kMasterProtection));
        store.SetValue(options, kMasterSaltValue, REG_SZ, hex(record.lock.salt));
        store.SetValue(options, kMasterCostValue, REG_SZ, text(MasterCostText(record.lock)));
        store.SetValue(options, kMasterCheckValue, REG_SZ, hex(record.lock.check));
        break;
    }
}

// The values come in a fixed order, with an empty slot for each that is absent, so two results can
// be compared slot by slot.
std::optional<std::vector<std::optional<RegistryValue>>> ProtectedStoreValues(RegistryStore& store) {
    std::vector<std::optional<RegistryValue>> values;
    bool marked = false;
    const auto options = store.FindKey(RegistryStore::kRoot, {kProgramKey, kOptionsKey});
    for (const char* name : kProtectionValues) {
        values.push_back(options ? store.Value(*options, name) : std::nullopt);
        // CipherKey alone does not mark the store: an unprotected one has it as well.
        marked |= values.back() && std::string_view(name) != kCipherKeyValue;
    }
    // A file naming items to remove could have another store's key removed.
    values.push_back(options ? store.Value(*options, kKeyringItemsLeftValue) : std::nullopt);
    // Nor one that names another store's id, whose items the next key change would take.
    values.push_back(options ? store.Value(*options, kStoreIdValue) : std::nullopt);
    // The two values added last do not count as marks: a store whose protection was taken off can
    // still have an id and items waiting for removal.
    if (!marked) return std::nullopt;
    return values;
}

// The words complete a sentence such as "protected by ...", as ReadProfileCipherKey builds it.
// None leaves the switch for the last return.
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
