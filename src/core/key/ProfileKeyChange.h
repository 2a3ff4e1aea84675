// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new profile cipher key for the store: every saved site's password re-enciphered from
// the key in force to the new one, and the store's record of the key (the CipherKey
// setting, or how the protected key is reached) rewritten, in one transaction. A crash
// at any moment leaves the store wholly under the old key or wholly under the new one.
#include "core/key/KeyInForce.h"

#include <string>
#include <vector>

struct SiteLeft {
    std::string site; // as stored
    std::string why;
};

struct KeyChangeOutcome {
    int rekeyed = 0;
    std::vector<SiteLeft> left; // not re-enciphered: their passwords stay as they were
    // Why the keyring item of the old key could not be removed; empty when it was, or
    // when there was none.
    std::string staleItem;
    // Another program's open transaction kept the store file from being rid of the pages
    // the change replaced (they hold the passwords under the old key): WipeOldKeyPages
    // until it is done.
    bool oldPagesLeft = false;
};

// from is the key in force as ProfileKeyInForce gave it; to the new key and its record
// (for Protection::None the key is stored as the CipherKey setting). A site whose
// password does not decipher under from.key is left as it is and named. Raises
// EKeyChanged and changes nothing when from is no longer the key in force (another
// program changed it meanwhile), Exception for a store error; a keyring item of to that
// from did not use is then removed again. After the change the keyring items the store
// noted and no longer uses (KeyringItemsLeft.h: the old key's, and any a killed change
// left) are removed. ready, when given, is called inside the transaction before the
// first write, with the number of saved sites.
KeyChangeOutcome ChangeProfileKey(const KeyInForce& from, const KeyInForce& to,
                                  const std::function<void(size_t sites)>& ready = {});
// The store file rid of the pages a key change replaced, as far as no other program's
// open transaction still needs them: true once nothing of them is left.
bool WipeOldKeyPages();
