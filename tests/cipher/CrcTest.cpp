// SPDX-License-Identifier: GPL-3.0-or-later
// The CRC unit against the published CRC-32 values.
#include "cipher/crc_32.h"

#include <gtest/gtest.h>
#include <string>

TEST(Crc32, TableHoldsTheStandardEntries) {
    const struct {
        int index;
        uint32_t entry;
    } cases[] = {
        {0, 0x00000000u}, {1, 0x77073096u}, {2, 0xEE0E612Cu}, {128, 0xEDB88320u}, {255, 0x2D02EF8Du}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(CrcTable[c.index], c.entry);
    }
}

TEST(Crc32, RegisterIsTheComplementOfTheCheckValue) {
    // The check value of CRC-32 for "123456789" is 0xCBF43926; the register is never inverted.
    uint32_t r = 0xFFFFFFFFu;
    for (char c : std::string("123456789"))
        r = UpdateCrc(r, uint8_t(c));
    EXPECT_EQ(r, ~0xCBF43926u);
}
