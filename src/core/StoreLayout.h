// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its data below HKEY_CURRENT_USER: the one description of the
// store's keys and value names, shared by the window, zefrun-reg and every other tool,
// so that they always read and write the same places.
//
//   Kolvenbra                   the program's key
//     SiTES\<site name>         one subkey per saved site, values below
//     Custom Commands           extra history lines, read at start-up, never written
//     Settings\TfrmMain         the window's settings, rewritten at every close
//     Options                   value CipherKey: the key the passwords are enciphered under,
//                               where nothing protects it; Protection and the values below
//                               it: how a protected key is reached (never the key itself);
//                               the operator's record: session logs, times, desktop notices
//
// Names are compared without regard to letter case; these spellings are the ones created.

namespace StoreLayout {

inline constexpr char kProgramKey[] = "Kolvenbra";
inline constexpr char kSitesKey[] = "SiTES";
inline constexpr char kCustomCommandsKey[] = "Custom Commands";
inline constexpr char kSettingsKey[] = "Settings";
inline constexpr char kOptionsKey[] = "Options";

// The values of one site's subkey.
inline constexpr char kHostName[] = "HostName";
inline constexpr char kPort[] = "Port";
inline constexpr char kLogIn[] = "LogIn";
inline constexpr char kPassWord[] = "PassWord";
inline constexpr char kSecurity[] = "Security";
inline constexpr char kCertSHA256[] = "CertSHA256";

// The value below the options key that holds the profile cipher key.
inline constexpr char kCipherKeyValue[] = "CipherKey";

// How the profile cipher key is protected: missing for a key kept in CipherKey, else
// kKeyringProtection or kMasterProtection, with the values that reach it.
inline constexpr char kProtectionValue[] = "Protection";
inline constexpr char kKeyringProtection[] = "keyring";
inline constexpr char kMasterProtection[] = "master password";
// The desktop keyring's item of this store (an id of its own, so stores never share one).
inline constexpr char kKeyringItemValue[] = "KeyringItem";
// The master password's salt, derivation costs and check value (hexadecimal and text).
inline constexpr char kMasterSaltValue[] = "MasterSalt";
inline constexpr char kMasterCostValue[] = "MasterCost";
inline constexpr char kMasterCheckValue[] = "MasterCheck";
// The keyring items this store made that no record uses (yet, or any more), their ids
// separated by blanks: a key change that a kill cut short leaves none behind for good, as
// the next key change removes them from the keyring.
inline constexpr char kKeyringItemsLeftValue[] = "KeyringItemsLeft";
// The store's own random id, made with its first keyring item: every item it writes
// carries it (and the store's path), so the keyring tells which store an item is of.
inline constexpr char kStoreIdValue[] = "StoreId";
// Every value of the options key that says where the key is: in a protected store only
// protect, unprotect and rekey change them.
inline constexpr const char* kProtectionValues[] = {kCipherKeyValue,  kProtectionValue, kKeyringItemValue,
                                                    kMasterSaltValue, kMasterCostValue, kMasterCheckValue};

// The operator's record, below the options key: "1" on, "0" off, or a whole number.
inline constexpr char kKeepSessionLogsValue[] = "KeepSessionLogs";
inline constexpr char kSessionLogDaysValue[] = "SessionLogDays";
inline constexpr char kShowTimesValue[] = "ShowTimes";
inline constexpr char kDesktopNoticesValue[] = "DesktopNotices";
inline constexpr char kNoticeSecondsValue[] = "NoticeAfterSeconds";

} // namespace StoreLayout
