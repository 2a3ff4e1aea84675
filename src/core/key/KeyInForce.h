// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key the saved passwords are enciphered under, as every program reaches it: the
// window at its creation, zefrun-cli, zefrun-reg. ProfileKeyInForce is the one way.
#include "core/key/KeyProtection.h"
#include "platform/system/Exception.h"
#include "platform/system/SecretBytes.h"

#include <functional>
#include <optional>
#include <string>

// Where a master password comes from, asked for the attempt-th time (from 1): the
// password, or nothing when none is given (the operator cancelled; no terminal).
using MasterPasswordSource = std::function<std::optional<SecretBytes>(int attempt)>;

struct KeyInForce {
    SecretBytes key;
    ProtectionRecord protection; // how it was reached
    // The lock's costs were raised as it was opened, and another program's open
    // transaction keeps the old lock's pages in the store file: WipeOldKeyPages until done.
    bool oldPagesLeft = false;
};

// The key cannot be had: the message says why, naming the protection.
class EKeyUnavailable : public Exception {
public:
    enum Reason { KeyringUnreachable, KeyringItemMissing, NoMasterPassword, WrongMasterPassword };
    EKeyUnavailable(Reason reason, const std::string& message) : Exception(message), reason_(reason) {}
    Reason Why() const { return reason_; }

private:
    Reason reason_;
};

// The CipherKey setting where nothing protects the key (ReadProfileCipherKey); the
// desktop keyring's item; or the key that a master password from source opens, with up
// to tries attempts (source is asked only for a master password). Raises
// EKeyUnavailable, or Exception for a record or store the program cannot read. A
// protected store never yields the default key.
KeyInForce ProfileKeyInForce(const MasterPasswordSource& source, int tries = 1);

// Another program changed the key in force since it was reached (protect, unprotect,
// rekey): the message names what changed.
class EKeyChanged : public Exception {
public:
    using Exception::Exception;
};

// What another program changed since held was reached, in one line, as the store holds it
// now (in the caller's transaction): the protection's kind, the keyring item, the master
// password's lock (salt, costs, check) or, where nothing protects the key, the CipherKey
// setting. Nothing while held is still the key in force. Raises Exception for a record
// the program cannot read.
std::optional<std::string> KeyChangeSince(const KeyInForce& held);
// Raises EKeyChanged with that line when held is no longer the key in force: called
// inside the transaction that writes a password, or reads one to send, under held.
void RequireKeyInForce(const KeyInForce& held);
