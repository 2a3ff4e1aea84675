// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a stored password deciphers under a key. DecipherString alone cannot tell: it
// looks only at the last padding byte, so a text enciphered under another key often
// yields garbage, and a valid empty password and a failure both give "".
#include "cipher/Diamond.h"

#include <optional>
#include <string>

// The password, when stored is a text that cipher enciphered: its length is a header and
// whole blocks, and the deciphered header's CRC register and byte sum match the padded
// password, whose padding bytes all hold its length. Otherwise nothing.
std::optional<SecretBytes> DecipherChecked(const TDiamond& cipher, std::string_view stored);
