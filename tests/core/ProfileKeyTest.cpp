// SPDX-License-Identifier: GPL-3.0-or-later
// The profile cipher key setting as the store holds it.
#include "core/key/ProfileKey.h"
#include "TempStore.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

namespace {

// Opens the store at the path in effect at the time of the call, so a test has to set up its
// TempStore first.
std::shared_ptr<RegistryStore> openStore() {
    return RegistryStore::Open(RegistryFilePath());
}

// Writes type and bytes as given, so a test can store what a plain string write would not. For
// text the caller supplies the terminating zero.
void storeKey(uint32_t type, const std::string& data) {
    auto store = openStore();
    store->SetValue(store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "Options"}), "CipherKey", type,
                    data);
}

} // namespace

TEST(ProfileKey, StoredTextIsTheKeyAndAnyOtherTextTheDefault) {
    const struct {
        const char* what;
        uint32_t type;
        std::string data; // as stored, terminating zero included
        // Only the terminating zero is dropped. Of the five stored bytes ff 00 80 6b 00 the key
        // keeps the first four, the inner zero included.
        std::string key;
    } cases[] = {
        {"a plain string", REG_SZ, std::string("s3cr3t\0", 7), "s3cr3t"},
        {"an expandable string, unexpanded", REG_EXPAND_SZ, std::string("%K%\0", 4), "%K%"},
        {"bytes of any value", REG_SZ, std::string("\xff\0\x80k\0", 5), std::string("\xff\0\x80k", 4)},
        {"an empty string", REG_SZ, std::string("\0", 1), "tarqel47"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so no key is left over from the one before.
        TempStore temp;
        storeKey(c.type, c.data);
        EXPECT_EQ(ReadProfileCipherKey(), c.key);
    }
}

TEST(ProfileKey, MissingSettingIsTheDefaultAndReadingCreatesNothing) {
    TempStore temp;
    EXPECT_EQ(ReadProfileCipherKey(), "tarqel47");
    // Looks at the root after the read: a reader that opened its path by creating it would leave
    // "Kolvenbra" here.
    EXPECT_TRUE(openStore()->SubKeys(RegistryStore::kRoot).empty());

    // The second way to be missing: the program's key exists, but "Options" below it does not. The
    // read must not add it either.
    openStore()->CreateKey(RegistryStore::kRoot, {"Kolvenbra"});
    EXPECT_EQ(ReadProfileCipherKey(), "tarqel47");
    auto store = openStore();
    EXPECT_TRUE(store->SubKeys(*store->FindKey(RegistryStore::kRoot, {"Kolvenbra"})).empty());
}

TEST(ProfileKey, SettingOfAnotherTypeIsAnError) {
    // Falling back to the default would encipher new passwords under another key than
    // the saved ones.
    TempStore temp;
    // A well-formed number, 42 in four little-endian bytes, so it is the type alone that is
    // refused.
    storeKey(REG_DWORD, std::string("\x2a\0\0\0", 4));
    try {
        ReadProfileCipherKey();
        FAIL() << "no error";
    } catch (const ERegistryException& error) {
        EXPECT_EQ(error.Message(), "Invalid data type for 'CipherKey'");
    }
}
