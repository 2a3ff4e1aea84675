// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile cipher key derived from a master password with Argon2id. The store keeps
// the lock (salt, costs and a check value that tells a wrong password from the right
// one), never the key or the password.
#include "platform/system/SecretBytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct MasterLock {
    std::string salt; // raw bytes
    uint32_t passes = 0;
    uint32_t memoryKiB = 0;
    uint32_t lanes = 0;
    std::string check; // raw bytes: a one-way hash of the derived key
    bool operator==(const MasterLock&) const = default;
};

// The costs of a new lock: one derivation takes about a third of a second and 128 MiB
// (bench/master_password.cpp measures it).
inline constexpr uint32_t kMasterPasses = 3;
inline constexpr uint32_t kMasterMemoryKiB = 128 * 1024;
inline constexpr uint32_t kMasterLanes = 1;

// A lock for password with a fresh random salt and the costs above (or those given), and
// the key it gives. Raises Exception when the derivation fails (memory).
std::pair<MasterLock, SecretBytes> NewMasterLock(const SecretBytes& password, uint32_t passes = kMasterPasses,
                                                 uint32_t memoryKiB = kMasterMemoryKiB);
// Whether lock costs less than a new lock: a lock made before the costs were raised.
bool BelowMasterCosts(const MasterLock& lock);
// The key password gives under lock; nothing when the lock's check says it is not the
// lock's password.
std::optional<SecretBytes> OpenMasterLock(const MasterLock& lock, const SecretBytes& password);

// The fewest characters a new master password should have.
inline constexpr size_t kMasterPasswordMinimum = 12;
// Why password makes a weak new master password ("it has fewer than 12 characters", "it
// is a common password"), or nothing. Characters are counted as typed (UTF-8), letter case
// ignored against the built-in list of common ones.
std::optional<std::string> MasterPasswordWeakness(std::string_view password);

// The costs as stored: "argon2id t=3 m=131072 p=1".
std::string MasterCostText(const MasterLock& lock);
// Reads them into lock; false, leaving lock as it was, for a text that is not one in
// exactly that form, or for costs out of reason (a damaged store must not make a
// derivation take hours or all memory).
bool ReadMasterCost(const std::string& text, MasterLock& lock);
