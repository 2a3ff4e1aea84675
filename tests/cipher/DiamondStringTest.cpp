// SPDX-License-Identifier: GPL-3.0-or-later
// The stored-password mode: padding, header block, chaining, and malformed texts.
#include "cipher/Diamond.h"
#include "cipher/crc_32.h"
#include "platform/system/TickCount.h"

#include <gtest/gtest.h>

namespace {

using Block = TDiamond::Block;

// Looks at the string mode from both sides: output of EncipherString is opened with single block
// calls, and texts put together by hand go into DecipherString. For this craft and
// decipheredBlocks repeat the chaining outside the class, which brings padding and header into
// view. Both must follow the same rule as the class: the chain starts from the enciphered stored
// header and goes on with each stored block. The tests share one key, and the tick offset is set
// back after each of them.
class DiamondString : public ::testing::Test {
protected:
    DiamondString() { cipher.SetKey("tarqel47"); }
    // The offset is not part of the fixture object, so it would carry over into later tests. The
    // destructor also runs when an ASSERT leaves a test early.
    ~DiamondString() override { SetTickCountOffset(0); }

    // The index counts blocks of 16, so index 2 reads bytes 32 to 47. The text must reach that
    // far, as nothing here checks it.
    Block blockOf(const std::string& text, size_t index) const {
        Block block;
        for (size_t i = 0; i < 16; ++i)
            block[i] = uint8_t(text[16 * index + i]);
        return block;
    }
    static std::string bytesOf(const Block& block) { return std::string(block.begin(), block.end()); }

    // A stored text built by hand: any header, then the plain blocks chained as the mode does.
    std::string craft(const std::string& plain) const {
        // These bytes hold no CRC or sum worked out from the text, and the cases built on them
        // still expect their plain text back.
        Block header;
        for (size_t i = 0; i < 16; ++i)
            header[i] = uint8_t(0xA0 + i);
        std::string stored = bytesOf(header);
        Block chain = cipher.EncipherBlock(header);
        // The plain text must already be padded to a multiple of 16, or blockOf would read past
        // its end.
        for (size_t offset = 0; offset < plain.size(); offset += 16) {
            Block p = blockOf(plain, offset / 16);
            for (size_t i = 0; i < 16; ++i)
                p[i] ^= chain[i];
            chain = cipher.EncipherBlock(p);
            stored += bytesOf(chain);
        }
        return stored;
    }

    // What DecipherString sees before it strips the padding.
    std::string decipheredBlocks(const std::string& stored) const {
        std::string plain;
        Block chain = cipher.EncipherBlock(blockOf(stored, 0));
        // Block 0 is the header, so a text of 48 bytes yields two plain blocks.
        for (size_t j = 1; j < stored.size() / 16; ++j) {
            Block c = blockOf(stored, j), p = cipher.DecipherBlock(c);
            for (size_t i = 0; i < 16; ++i)
                p[i] ^= chain[i];
            plain += bytesOf(p);
            // The next block is chained to the stored block, not to the deciphered one.
            chain = c;
        }
        return plain;
    }

    TDiamond cipher;
};

// The step 97 is odd, so no byte value repeats within 256 places. Seed 3 gives 3, 100, 197 and
// then 294, which wraps to 38.
std::string patterned(size_t length, int seed) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(char(uint8_t(seed + 97 * i)));
    return text;
}

// Starts at the highest byte and shifts it up: 78 56 34 12 reads as 0x12345678.
uint32_t littleEndian(const Block& block, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | block[offset + i];
    return value;
}

} // namespace

TEST_F(DiamondString, RoundTripsEveryLengthAndByteValue) {
    // Lengths 0 to 48 take in every remainder of 16 and the exact block ends, where a whole block
    // of padding is added.
    for (size_t n = 0; n <= 48; ++n) {
        const std::string plain = patterned(n, int(n));
        ASSERT_EQ(cipher.DecipherString(cipher.EncipherString(plain)), plain) << "length " << n;
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(cipher.DecipherString(cipher.EncipherString(all)), all);
    const std::string high = "\x80\xe9\xff\xa0\x81\x9d";
    EXPECT_EQ(cipher.DecipherString(cipher.EncipherString(high)), high);
}

TEST_F(DiamondString, AZeroByteInTheEncipheredTextIsKept) {
    std::string plain, stored;
    // The text starts empty, so at least one seed is tried. The bound inside ends the search
    // should no seed give a zero byte.
    for (int seed = 0; stored.find('\0') == std::string::npos; ++seed) {
        ASSERT_LT(seed, 1000);
        plain = patterned(7, seed);
        stored = cipher.EncipherString(plain);
    }
    EXPECT_EQ(cipher.DecipherString(stored), plain);
}

// The header takes 16 bytes and padding adds at least one: 15 bytes pad to 16 and store as 32,
// while 16 pad to 32 and store as 48.
TEST_F(DiamondString, OutputLengthFollowsThePaddedLength) {
    const struct {
        size_t plain, stored;
    } cases[] = {{0, 32}, {1, 32}, {15, 32}, {16, 48}, {31, 48}, {32, 64}, {47, 64}, {48, 80}};
    for (const auto& c : cases)
        EXPECT_EQ(cipher.EncipherString(patterned(c.plain, 1)).size(), c.stored) << "length " << c.plain;
}

TEST_F(DiamondString, PaddingFillsTheLastBlockWithItsCount) {
    const struct {
        size_t plain;
        uint8_t pad;
    } cases[] = {{0, 16}, {1, 15}, {15, 1}, {16, 16}, {20, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string padded = decipheredBlocks(cipher.EncipherString(patterned(c.plain, 3)));
        ASSERT_EQ(padded.size(), c.plain + c.pad);
        EXPECT_EQ(padded.substr(c.plain), std::string(c.pad, char(c.pad)));
    }
}

TEST_F(DiamondString, HeaderHoldsCrcRegisterSumTickAndZero) {
    SetTickCountOffset(0x12345678u);
    // The literal is in two parts because 'a' and 'b' are hex digits and would be read as part of
    // the \xff escape.
    const std::string plain = "\xfe\xff"
                              "ab";
    const uint32_t before = GetTickCount();
    const std::string stored = cipher.EncipherString(plain);
    const uint32_t after = GetTickCount();
    // The header is not chained to anything, so one block call opens it.
    const Block header = cipher.DecipherBlock(blockOf(stored, 0));

    // Four bytes need twelve more, each of value 12. The CRC and the sum run over this padded
    // text, not over the plain one.
    const std::string padded = plain + std::string(12, '\x0c');
    uint32_t crc = 0xFFFFFFFFu, sum = 0;
    for (char c : padded) {
        crc = UpdateCrc(crc, uint8_t(c));
        sum += uint8_t(c);
    }
    EXPECT_EQ(littleEndian(header, 0), crc);
    EXPECT_EQ(littleEndian(header, 4), sum);
    EXPECT_EQ(sum, 0xFEu + 0xFFu + 'a' + 'b' + 12 * 12);
    // Unsigned differences stay right when the counter wraps between the readings: from 0xFFFFFFFE
    // to 1 is 3.
    EXPECT_LE(littleEndian(header, 8) - before, after - before);
    EXPECT_EQ(littleEndian(header, 12), 0u);
}

TEST_F(DiamondString, DifferentTicksGiveDifferentTextsThatBothDecipher) {
    SetTickCountOffset(0);
    const std::string first = cipher.EncipherString("secret");
    SetTickCountOffset(0x01000000u);
    const std::string second = cipher.EncipherString("secret");
    EXPECT_NE(first, second);
    EXPECT_EQ(cipher.DecipherString(first), "secret");
    EXPECT_EQ(cipher.DecipherString(second), "secret");
}

TEST_F(DiamondString, MalformedTextsDecipherToEmpty) {
    // The 21 bytes pad to 32 and the header makes 48. The cases below cut or lengthen this text
    // off a block boundary.
    const std::string valid48 = cipher.EncipherString("sixteen or more bytes");
    ASSERT_EQ(valid48.size(), 48u);
    // Only the last byte matches its count of 5; the four before it differ, and the case still
    // expects all five to be stripped.
    const std::string block5 = "elevenbytes" + std::string("\x01\x02\x03\x04", 4) + "\x05";
    const struct {
        const char* what;
        std::string stored;
        std::string plain;
    } cases[] = {
        {"empty", "", ""},
        {"31 bytes", cipher.EncipherString("x").substr(0, 31), ""},
        {"last byte 0", craft(std::string(15, 'a') + '\0'), ""},
        {"last byte 17", craft(std::string(15, 'a') + '\x11'), ""},
        {"last byte 255", craft(std::string(15, 'a') + '\xff'), ""},
        {"last byte 16", craft("0123456789abcdef" + std::string(15, 'q') + '\x10'), "0123456789abcdef"},
        {"last byte 5", craft(block5), "elevenbytes"},
        {"cut inside a block", valid48.substr(0, 40), ""},
        {"one byte past a block", valid48 + 'x', ""},
        {"33 bytes", valid48.substr(0, 33), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cipher.DecipherString(c.stored), c.plain);
    }
}

TEST_F(DiamondString, HeaderChangeGarblesOnlyTheFirstBlock) {
    const std::string plain = patterned(40, 5);
    std::string stored = cipher.EncipherString(plain);
    // The stored header acts only through the first chain value. The padding count sits in the
    // third block, so the length survives.
    stored[3] ^= 0x40;
    const std::string garbled(cipher.DecipherString(stored).view());
    ASSERT_EQ(garbled.size(), plain.size());
    EXPECT_NE(garbled.substr(0, 16), plain.substr(0, 16));
    EXPECT_EQ(garbled.substr(16), plain.substr(16));
}

TEST_F(DiamondString, CipherBlockChangeGarblesItsBlockAndFlipsTheNext) {
    // 48 bytes: three blocks and a block of padding, which the flip below leaves valid.
    const std::string plain = patterned(48, 9);
    const std::string stored = cipher.EncipherString(plain);
    for (size_t j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        std::string damaged = stored;
        // Byte 6 keeps clear of byte 15, which holds the padding count. With j = 3 the flip lands
        // in the padding block and the length still holds.
        damaged[16 * j + 6] ^= 0x21;
        const std::string out(cipher.DecipherString(damaged).view());
        ASSERT_EQ(out.size(), plain.size());
        for (size_t block = 0; block < 3; ++block) {
            const std::string got = out.substr(16 * block, 16), want = plain.substr(16 * block, 16);
            // The header shifts the numbering by one: damage to stored block 1 garbles plain block
            // 0, flips one byte of block 1 and leaves block 2 whole.
            if (block == j - 1) {
                EXPECT_NE(got, want);
            } else if (block == j) {
                std::string flipped = want;
                flipped[6] ^= 0x21;
                EXPECT_EQ(got, flipped);
            } else {
                EXPECT_EQ(got, want) << "block " << block;
            }
        }
    }
}
