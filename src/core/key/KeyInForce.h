// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key the saved passwords are enciphered under, as every program reaches it: the
// window at its creation, zefrun-cli, zefrun-reg. ProfileKeyInForce is the one way.
#include "core/key/KeyProtection.h"
#include "platform/system/Exception.h"

#include <functional>
#include <optional>
#include <string>

// Where a master password comes from, asked for the attempt-th time (from 1): the
// password, or nothing when none is given (the operator cancelled; no terminal).
using MasterPasswordSource = std::function<std::optional<std::string>(int attempt)>;

struct KeyInForce {
    std::string key;
    ProtectionRecord protection; // how it was reached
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
