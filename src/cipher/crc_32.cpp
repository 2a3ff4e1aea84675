// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/crc_32.h"

namespace {

constexpr std::array<uint32_t, 256> buildTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        table[i] = r;
    }
    return table;
}

// Computed at compile time, so it is ready before any other unit's start-up code runs.
constexpr std::array<uint32_t, 256> kTable = buildTable();

} // namespace

const std::array<uint32_t, 256>& CrcTable = kTable;
