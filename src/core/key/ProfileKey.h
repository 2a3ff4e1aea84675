// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile cipher key setting: the key the saved passwords are enciphered under,
// stored in the options key's CipherKey value (StoreLayout.h).
#include <string>

inline constexpr const char* kDefaultProfileKey = "tarqel47";

// The key as stored, or the default when the value is missing or empty (an empty value
// would key the cipher with one zero byte, which nobody sets on purpose). A value that is
// not a string raises the store's error: falling back to the default would encipher new
// passwords under a key the saved ones were not enciphered with. A store whose key is
// protected (KeyProtection.h) raises too: ProfileKeyInForce (KeyInForce.h) reaches it.
std::string ReadProfileCipherKey();
