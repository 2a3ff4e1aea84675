// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh key for the saved passwords under a protection, or under none, before
// ChangeProfileKey puts the sites under it.
#include "core/key/KeyInForce.h"
#include "core/key/ProfileKey.h"

#include <string>
#include <string_view>

// A random key kept in the desktop keyring under a new item; raises EKeyringFailure.
KeyInForce NewKeyringKey();
// The key password gives under a new lock (a fresh salt).
KeyInForce NewMasterKey(const SecretBytes& password);
// The key kept in the store as the CipherKey setting, nothing protecting it.
KeyInForce UnprotectedKey(std::string_view key = kDefaultProfileKey);
