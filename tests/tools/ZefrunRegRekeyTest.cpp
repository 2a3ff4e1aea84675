// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegToolRun.h"
#include "StoreDump.h"
#include "TempStore.h"
#include "cipher/Diamond.h"
#include "core/key/ProfileKey.h"
#include "platform/registry/RegIniFile.h"

#include <gtest/gtest.h>
#include <set>

using namespace std::string_literals;

namespace {

// Each call makes its own cipher object, so nothing left over from an earlier string can affect
// the result.
std::string encipher(const std::string& key, const std::string& password) {
    TDiamond cipher;
    cipher.SetKey(key);
    return cipher.EncipherString(password);
}

std::string decipher(const std::string& key, const std::string& stored) {
    TDiamond cipher;
    cipher.SetKey(key);
    return std::string(cipher.DecipherString(stored).view());
}

const std::string kSites = "Kolvenbra\\SiTES";

// Every test starts with four sites: two good passwords, one damaged and one empty. A rekey over
// all of them therefore ends partly failed, and a test that wants full success must first remove
// "gamma".
class ZefrunRegRekey : public ::testing::Test {
protected:
    void SetUp() override {
        TRegIniFile sites(kSites);
        sites.WriteString("alpha", "PassWord", encipher(kDefaultProfileKey, "secret"));
        // The s suffix keeps the zero byte inside the password; as a plain C string it would end
        // after "p\xe4ss".
        sites.WriteString("Beta", "PassWord", encipher(kDefaultProfileKey, "p\xe4ss\0w\x81rd"s));
        // One header byte changed: DecipherString still yields 20 bytes, the first 16 garbage.
        std::string damaged = encipher(kDefaultProfileKey, "twenty characters...");
        // Exclusive or changes the byte whatever it was, where an assignment might store the value
        // already there.
        damaged[3] ^= 0x40;
        sites.WriteString("gamma", "PassWord", damaged);
        sites.WriteString("no password", "PassWord", "");
        sites.WriteString("no password", "HostName", "h");
    }
    std::string password(const std::string& site) {
        return TRegIniFile(kSites).ReadString(site, "PassWord", "");
    }

    // Built before SetUp runs, so the sites written there go into this store.
    TempStore temp;
};

TEST_F(ZefrunRegRekey, ReEnciphersEverySitesPasswordAndStoresTheNewKey) {
    const std::string damaged = password("gamma");
    const RegToolResult result = runRegTool({"rekey", kDefaultProfileKey, "n3w-k3y"});
    // Exit code 1 means that a site was left as it was while the rest, and the new key, were
    // stored. A full success gives 0 and a refusal 2.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("gamma"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("alpha"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("no password"), std::string::npos) << result.err;

    EXPECT_EQ(ReadProfileCipherKey(), "n3w-k3y");
    EXPECT_EQ(decipher("n3w-k3y", password("alpha")), "secret");
    // The site was written as "Beta" and is read as "beta", so the lookup must ignore case.
    EXPECT_EQ(decipher("n3w-k3y", password("beta")), "p\xe4ss\0w\x81rd"s);
    EXPECT_EQ(password("gamma"), damaged);
    EXPECT_EQ(password("no password"), "");
    EXPECT_EQ(TRegIniFile(kSites).ReadString("no password", "HostName", ""), "h");
}

TEST_F(ZefrunRegRekey, EndsWellWhenEveryPasswordDeciphers) {
    TRegIniFile(kSites).EraseSection("gamma");
    ASSERT_EQ(runRegTool({"rekey", kDefaultProfileKey, "first"}).exitCode, 0);
    // Works only if the first run stored "first" and enciphered the passwords with it.
    const RegToolResult second = runRegTool({"rekey", "first", "second"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(ReadProfileCipherKey(), "second");
    EXPECT_EQ(decipher("second", password("alpha")), "secret");
}

TEST_F(ZefrunRegRekey, RefusesKeysThatWouldStrandThePasswords) {
    // Comparing the whole store also catches a run that changes a part before it refuses.
    const std::string before = dumpStore(temp.path());
    // The first pair gives an old key that deciphers nothing here, the second an empty new key.
    for (const QStringList& args :
         {QStringList{"rekey", "not-the-key", "new"}, QStringList{"rekey", kDefaultProfileKey, ""}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RegToolResult result = runRegTool(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_FALSE(result.err.empty());
        EXPECT_EQ(dumpStore(temp.path()), before);
    }
}

} // namespace

TEST_F(ZefrunRegRekey, SitesThatShareAPasswordShareNoStoredText) {
    TRegIniFile sites(kSites);
    // With "alpha" from SetUp, four sites now have the password "secret".
    for (const char* site : {"delta", "epsilon", "zeta"})
        sites.WriteString(site, "PassWord", encipher(kDefaultProfileKey, "secret"));
    const RegToolResult result = runRegTool({"rekey", kDefaultProfileKey, "n3w-k3y"});
    EXPECT_EQ(result.exitCode, 1) << result.err; // gamma stays as it was
    const std::set<std::string> texts{password("alpha"), password("delta"), password("epsilon"),
                                      password("zeta")};
    // A set drops duplicates, so it holds four texts only when all of them differ.
    EXPECT_EQ(texts.size(), 4u);
    for (const std::string& text : texts)
        EXPECT_EQ(decipher("n3w-k3y", text), "secret");
}
