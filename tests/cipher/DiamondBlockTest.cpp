// SPDX-License-Identifier: GPL-3.0-or-later
// The block cipher: known answers, the key schedule's boxes, the bit permutation.
#include "cipher/Diamond.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Holds the block cipher against answers from a data file, against its own inverse, and against
// the boxes read entry by entry. Each row of the file becomes a Vector by way of keyFromColumn and
// fromHex, and keyed() hands the tests a cipher whose key is already set. The keys in kKeys feed
// both the box test and the round trip, so a key added there is covered by both. The tests share
// no cipher object.
struct Vector {
    std::string key;
    TDiamond::Block plain, cipher;
};

// Two digits make one byte, so "0aff" starts the block with 10 and 255. A length other than 32
// fails the test but does not stop it: the loop ends at the last whole pair and the bytes left
// over stay zero.
TDiamond::Block fromHex(const std::string& hex) {
    TDiamond::Block block{};
    EXPECT_EQ(hex.size(), 32u) << hex;
    for (size_t i = 0; i < block.size() && 2 * i + 1 < hex.size(); ++i)
        block[i] = uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return block;
}

// Runs through A to Z and starts over: index 26 is 'A' again, and a key of 300 ends at index 299
// with 'N'.
std::string alphabetKey(size_t length) {
    std::string key;
    for (size_t i = 0; i < length; ++i)
        key.push_back(char('A' + i % 26));
    return key;
}

// Columns are split at white space, so an empty key needs a word to stand for it, and the 300-byte
// key is named instead of written out.
std::string keyFromColumn(const std::string& column) {
    if (column == "<empty>") return std::string();
    if (column == "AZ300") return alphabetKey(300);
    return column;
}

std::vector<Vector> readVectors() {
    std::ifstream file(ZEFRUN_TESTDATA_DIR "/diamond2-block-vectors.txt");
    // A file that does not open gives an empty list, which the caller's count check then catches.
    EXPECT_TRUE(file.is_open());
    std::vector<Vector> vectors;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream columns(line);
        std::string key, plain, cipher;
        // A row with too few columns leaves the later strings empty, and fromHex reports them by
        // their length.
        columns >> key >> plain >> cipher;
        vectors.push_back({keyFromColumn(key), fromHex(plain), fromHex(cipher)});
    }
    return vectors;
}

// SetKey runs even for an empty key, which lets a test compare that path with an object that never
// had the call.
std::unique_ptr<TDiamond> keyed(const std::string& key) {
    auto cipher = std::make_unique<TDiamond>();
    cipher->SetKey(key);
    return cipher;
}

// Keys that reach the schedule's corners: one byte, the program's default, a key longer
// than 256 bytes (its length's high byte enters the register), bytes above 0x7F.
const std::string kKeys[] = {std::string(1, 'x'), "tarqel47", alphabetKey(300), "\xff\x80\x01\x00\xfe"};

} // namespace

TEST(DiamondBlock, ReproducesTheKnownAnswerVectors) {
    const auto vectors = readVectors();
    // Without the count, an empty list would pass the loop below unchecked.
    ASSERT_EQ(vectors.size(), 4u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key.size() > 20 ? v.key.substr(0, 20) + "..." : v.key);
        auto cipher = keyed(v.key);
        EXPECT_EQ(cipher->EncipherBlock(v.plain), v.cipher);
        EXPECT_EQ(cipher->DecipherBlock(v.cipher), v.plain);
    }
}

TEST(DiamondBlock, EveryBoxIsAPermutationAndItsInverseUndoesIt) {
    for (const auto& key : kKeys) {
        SCOPED_TRACE(key);
        auto cipher = keyed(key);
        for (int r = 0; r < 10; ++r) {
            for (int p = 0; p < 16; ++p) {
                // Starts afresh for each box: 256 inputs with no repeated output fill all 256
                // values, which makes the box a permutation.
                bool seen[256] = {};
                for (int v = 0; v < 256; ++v) {
                    const uint8_t w = cipher->Box(r, p, uint8_t(v));
                    ASSERT_FALSE(seen[w]) << "layer " << r << " position " << p << " repeats " << int(w);
                    seen[w] = true;
                    ASSERT_EQ(cipher->InverseBox(r, p, w), v) << "layer " << r << " position " << p;
                }
            }
        }
    }
}

TEST(DiamondBlock, EmptyKeyIsTheOneZeroByteKey) {
    auto empty = keyed("");
    auto zero = keyed(std::string(1, '\0'));
    EXPECT_EQ(empty->Key(), std::string(1, '\0'));
    for (int r = 0; r < 10; ++r)
        for (int p = 0; p < 16; ++p)
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(empty->Box(r, p, uint8_t(v)), zero->Box(r, p, uint8_t(v)));
    // A component never keyed behaves as keyed with the empty key.
    TDiamond fresh;
    EXPECT_EQ(fresh.Key(), std::string(1, '\0'));
    const TDiamond::Block block{1, 2, 3};
    EXPECT_EQ(fresh.EncipherBlock(block), zero->EncipherBlock(block));
    // Whichever use comes first runs the empty key's schedule.
    EXPECT_EQ(TDiamond().DecipherBlock(block), zero->DecipherBlock(block));
    // Every call gets its own temporary, because a shared object would have its schedule run by
    // the first call and prove nothing about the second.
    EXPECT_EQ(TDiamond().Box(9, 15, 200), zero->Box(9, 15, 200));
    EXPECT_EQ(TDiamond().InverseBox(9, 15, 200), zero->InverseBox(9, 15, 200));
    EXPECT_EQ(TDiamond().DecipherString(zero->EncipherString("secret")).view(), "secret");
    // A key set before any use is the only schedule that counts.
    TDiamond keyedLater;
    keyedLater.SetKey("Zefrun");
    EXPECT_EQ(keyedLater.EncipherBlock(block), TDiamond("Zefrun").EncipherBlock(block));
}

TEST(DiamondBlock, SettingAKeyAgainReplacesTheBoxes) {
    auto cipher = keyed("first");
    cipher->SetKey("tarqel47");
    auto direct = keyed("tarqel47");
    const TDiamond::Block block{9, 8, 7, 6};
    EXPECT_EQ(cipher->Key(), "tarqel47");
    // Boxes left over from "first" would make the two blocks differ.
    EXPECT_EQ(cipher->EncipherBlock(block), direct->EncipherBlock(block));
}

TEST(DiamondBlock, PermuteMovesEachBitToItsPlace) {
    // Bit b of out[i] comes from bit b of in[(i + b) mod 16]: a single set bit of in[j]
    // lands in out[(j - b) mod 16], and InversePermute carries it back.
    for (int j = 0; j < 16; ++j) {
        for (int b = 0; b < 8; ++b) {
            uint8_t in[16] = {}, out[16], back[16];
            in[j] = uint8_t(1u << b);
            TDiamond::Permute(in, out);
            uint8_t expected[16] = {};
            // Adding 16 keeps the left side of % from going negative: for j = 0 and b = 3 the
            // place is 13, not -3.
            expected[(j - b + 16) % 16] = uint8_t(1u << b);
            ASSERT_EQ(0, memcmp(out, expected, 16)) << "byte " << j << " bit " << b;
            TDiamond::InversePermute(out, back);
            ASSERT_EQ(0, memcmp(back, in, 16)) << "byte " << j << " bit " << b;
        }
    }
}

TEST(DiamondBlock, DecipherUndoesEncipherForAnyKey) {
    for (const auto& key : kKeys) {
        SCOPED_TRACE(key);
        auto cipher = keyed(key);
        TDiamond::Block block;
        for (int round = 0; round < 64; ++round) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = uint8_t(round * 31 + i * 17);
            const auto enciphered = cipher->EncipherBlock(block);
            // A cipher that returned its input would pass the round trip, so the block must also
            // change.
            EXPECT_NE(enciphered, block);
            ASSERT_EQ(cipher->DecipherBlock(enciphered), block);
        }
    }
}
