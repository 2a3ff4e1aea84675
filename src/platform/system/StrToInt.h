// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit's text-to-integer conversion: leading blanks, then either an optional
// sign and decimal digits within the 32-bit range, or (without a sign) "$", "x", "X",
// "0x" or "0X" and at most eight hexadecimal digits taken as a 32-bit pattern. Nothing
// may follow the digits. Otherwise EConvertError "'%s' is not a valid integer value".
#include <cstdint>
#include <string>

int32_t StrToInt(const std::string& text);
