// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The standard reflected CRC-32 table (polynomial 0xEDB88320) and its byte step.
#include <array>
#include <cstdint>

extern const std::array<uint32_t, 256>& CrcTable;
// Inline: the cipher's key schedule takes some 60,000 steps.
inline uint32_t UpdateCrc(uint32_t r, uint8_t b) {
    return (r >> 8) ^ CrcTable[(r ^ b) & 0xFF];
}
