// SPDX-License-Identifier: GPL-3.0-or-later
// The master password's lock: the key it opens, the check that tells a wrong password,
// and its costs as the store keeps them.
#include "core/key/MasterPassword.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(MasterPassword, TheRightPasswordOpensTheKeyAndNoOtherDoes) {
    // The lock is what a store can keep; the key comes back beside it and is got again only
    // through OpenMasterLock with the same password.
    const auto [lock, key] = NewMasterLock(SecretBytes("c0rrect h0rse"));
    EXPECT_EQ(lock.salt.size(), 16u);
    EXPECT_EQ(lock.passes, kMasterPasses);
    EXPECT_EQ(lock.memoryKiB, kMasterMemoryKiB);
    // A floor of 65536 KiB, or 64 MiB. The line above would still pass if the constant were
    // lowered; this one would not.
    EXPECT_GE(lock.memoryKiB, 64u * 1024);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key.view().find("c0rrect"), std::string::npos);
    EXPECT_EQ(OpenMasterLock(lock, SecretBytes("c0rrect h0rse")), key);
    // Near misses: one character short, another case, a trailing space, and nothing at all. Each
    // must give no key rather than a wrong one.
    for (const char* wrong : {"c0rrect h0rs", "C0rrect h0rse", "c0rrect h0rse ", ""})
        EXPECT_EQ(OpenMasterLock(lock, SecretBytes(wrong)), std::nullopt) << wrong;

    // Another salt, another key: two stores with one password share nothing.
    const auto [other, otherKey] = NewMasterLock(SecretBytes("c0rrect h0rse"));
    // The salt is drawn anew for each lock, which is why the same password leads to another key.
    EXPECT_NE(other.salt, lock.salt);
    EXPECT_NE(otherKey, key);
    // The check is no part of the key.
    EXPECT_EQ(key.view().find(QByteArray::fromStdString(lock.check).toHex().toStdString()),
              std::string::npos);
}

TEST(MasterPassword, CostsReadBackAndDamagedOnesAreRefused) {
    // In order: salt, passes, memory in KiB, lanes, check. Only the three numbers go into the cost
    // text.
    MasterLock lock{"salt", 3, 131072, 1, "check"};
    EXPECT_EQ(MasterCostText(lock), "argon2id t=3 m=131072 p=1");
    MasterLock read;
    ASSERT_TRUE(ReadMasterCost(MasterCostText(lock), read));
    EXPECT_EQ(read.passes, 3u);
    EXPECT_EQ(read.memoryKiB, 131072u);
    EXPECT_EQ(read.lanes, 1u);
    // The text must match the written form exactly. Another variant, a missing field, a leading
    // zero, a plus sign, and extra blanks or a line end are refused, and so are numbers that are
    // too small or too large.
    for (const char* damaged :
         {"", "argon2i t=3 m=131072 p=1", "argon2id t=3 m=131072", "argon2id t=3 m=131072 p=1 ",
          "argon2id t=03 m=131072 p=1", "argon2id t=+3 m=131072 p=1", "argon2id t=3  m=131072 p=1",
          "argon2id t=3 m=131072 p=1\n", "argon2id t=0 m=131072 p=1", "argon2id t=3 m=4 p=1",
          "argon2id t=3 m=99999999 p=1", "argon2id t=1000 m=131072 p=1", "argon2id t=3 m=131072 p=0"}) {
        // Many of these texts begin with a valid "t=3". The passes must still be 0 afterwards, so
        // a refused text leaves no half-read costs behind.
        MasterLock untouched;
        EXPECT_FALSE(ReadMasterCost(damaged, untouched)) << damaged;
        EXPECT_EQ(untouched.passes, 0u) << damaged;
    }
}

TEST(MasterPassword, AShortRepeatedOrCommonNewPasswordIsWeak) {
    const struct {
        std::string password;
        // Empty for a password that is accepted. The limit lies between 11 and 12 characters:
        // "twelve chars" has exactly 12, and so has the last case with its 24 bytes.
        std::optional<std::string> weakness;
    } cases[] = {
        {"", "it has fewer than 12 characters"},
        {"elevenchars", "it has fewer than 12 characters"},
        // Eleven characters typed, 22 bytes: characters are what count.
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6",
         "it has fewer than 12 characters"},
        {"aaaaaaaaaaaaaaaa", "it repeats one character"},
        {"Password1234", "it is a common password"},
        {"QWERTY123456", "it is a common password"},
        {"twelve chars", std::nullopt},
        {"c0rrect h0rse b4ttery", std::nullopt},
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc",
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MasterPasswordWeakness(c.password), c.weakness) << c.password;
}
