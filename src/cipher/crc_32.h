// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The standard reflected CRC-32 table (polynomial 0xEDB88320) and its byte step.
#include <array>
#include <cstdint>

extern const std::array<uint32_t, 256>& CrcTable;
uint32_t UpdateCrc(uint32_t r, uint8_t b);
