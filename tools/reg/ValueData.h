// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of a value given on the command line ("add ... /t TYPE /d DATA"):
// REG_SZ and REG_EXPAND_SZ the text and its terminating zero; REG_MULTI_SZ items
// separated by the two characters \0, each ending in a zero, with one more zero at the
// end; REG_DWORD a number from 0 to 4294967295, decimal or with 0x in hexadecimal, four
// bytes least significant first; REG_BINARY pairs of hexadecimal digits.
#include <cstdint>
#include <string>

// Raises ToolError (bad input) for data that the type cannot take.
std::string ValueData(uint32_t type, const std::string& text);
// The four bytes of a REG_DWORD, least significant first.
std::string DwordBytes(uint32_t number);
