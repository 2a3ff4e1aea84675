// SPDX-License-Identifier: GPL-3.0-or-later
// The key in force as every program reaches it, and a key change, on stores protected by
// a master password (the keyring is tested with a real one in tests/protection).
#include "core/key/KeyInForce.h"
#include "TempStore.h"
#include "cipher/Diamond.h"
#include "core/key/NewProfileKey.h"
#include "core/key/ProfileKey.h"
#include "core/key/ProfileKeyChange.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

namespace {

// Registry path under which saveSite and passwordOf keep the test sites, each in a section named
// after the site.
const char* const kSites = "Kolvenbra\\SiTES";

// Scripted source: call n gets entry n of the list. An empty entry stands for a cancelled
// question, and calls past the end of the list are answered the same way. The list is copied into
// the source, but the counter is held by reference, so it must outlive the source.
MasterPasswordSource answers(std::vector<std::optional<std::string>> given, int& asked) {
    return [given, &asked](int attempt) -> std::optional<SecretBytes> {
        ++asked;
        // Attempts count from 1 without gaps, so the number passed in must equal the calls made so
        // far, this one included.
        EXPECT_EQ(attempt, asked);
        if (attempt > int(given.size()) || !given[size_t(attempt - 1)]) return std::nullopt;
        return SecretBytes(*given[size_t(attempt - 1)]);
    };
}

// For stores and errors that must not lead to a question: being called at all fails the test, and
// the empty answer then lets the code under test run on to its end.
MasterPasswordSource never() {
    return [](int) -> std::optional<SecretBytes> {
        ADD_FAILURE() << "a master password was asked for";
        return std::nullopt;
    };
}

void saveSite(const std::string& name, const std::string& key, const std::string& password) {
    TDiamond cipher;
    cipher.SetKey(key);
    TRegIniFile(kSites).WriteString(name, "PassWord", cipher.EncipherString(password));
}

// Deciphers with the key it is given, not with the one in force, so a test can ask which key a
// stored password is really under. A missing site reads as empty text.
std::string passwordOf(const std::string& name, std::string_view key) {
    TDiamond cipher;
    cipher.SetKey(key);
    return std::string(cipher.DecipherString(TRegIniFile(kSites).ReadString(name, "PassWord", "")).view());
}

void setOption(const std::string& name, const std::string& text) {
    TRegIniFile("Kolvenbra").WriteString("Options", name, text);
}

// Every test here starts from two sites that were saved under the default key and then moved to
// the key of the master password "m4ster".
class MasterProtectedStore : public ::testing::Test {
protected:
    // The sites under the default key, then under a master password's.
    void SetUp() override {
        saveSite("alpha", kDefaultProfileKey, "a-secret");
        saveSite("beta", kDefaultProfileKey, "b-secret");
        // The old key has to be read while the store is still unprotected, since ChangeProfileKey
        // takes it as the key to change from.
        const KeyInForce from = ProfileKeyInForce(never());
        master = NewMasterKey(SecretBytes("m4ster"));
        const KeyChangeOutcome outcome = ChangeProfileKey(from, master);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with sites
        // half moved to the new key.
        ASSERT_EQ(outcome.rekeyed, 2);
        ASSERT_TRUE(outcome.left.empty());
    }

    TempStore temp;
    KeyInForce master;
};

} // namespace

TEST(KeyInForce, AnUnprotectedStoreGivesItsSettingWithoutAQuestion) {
    TempStore temp;
    // With no CipherKey option written yet, the default is the key in force.
    EXPECT_EQ(ProfileKeyInForce(never()).key, kDefaultProfileKey);
    setOption("CipherKey", "s3tting");
    const KeyInForce key = ProfileKeyInForce(never());
    EXPECT_EQ(key.key, "s3tting");
    EXPECT_EQ(key.protection.kind, Protection::None);
}

TEST_F(MasterProtectedStore, TheMasterPasswordIsAskedUpToTheTriesAndNeverFallsBackToTheDefault) {
    // Together these two lines prove that the change really enciphered the site again: the new key
    // reads it and the default no longer does.
    EXPECT_EQ(passwordOf("alpha", master.key.view()), "a-secret");
    EXPECT_NE(passwordOf("alpha", kDefaultProfileKey), "a-secret");
    const struct {
        const char* what;
        std::vector<std::optional<std::string>> given;
        // The limit handed to ProfileKeyInForce. The right password may stand behind it in the
        // list, as the fourth of "three wrong", and must then stay unread.
        int tries;
        // Calls expected of the source. A cancelled question ends the asking early: one wrong
        // answer and a cancel make 2 calls out of 3 tries.
        int asked;
        std::optional<EKeyUnavailable::Reason> failure;
    } cases[] = {
        {"right at once", {"m4ster"}, 3, 1, std::nullopt},
        {"right at the third", {"one", "two", "m4ster"}, 3, 3, std::nullopt},
        {"wrong, one try", {"one", "m4ster"}, 1, 1, EKeyUnavailable::WrongMasterPassword},
        {"three wrong", {"one", "two", "three", "m4ster"}, 3, 3, EKeyUnavailable::WrongMasterPassword},
        {"cancelled", {std::nullopt}, 3, 1, EKeyUnavailable::NoMasterPassword},
        {"cancelled after a wrong one", {"one", std::nullopt}, 3, 2, EKeyUnavailable::NoMasterPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        try {
            const KeyInForce key = ProfileKeyInForce(answers(c.given, asked), c.tries);
            // Getting this far means nothing was thrown, so the case must be one without an
            // expected failure.
            EXPECT_FALSE(c.failure);
            EXPECT_EQ(key.key, master.key);
            EXPECT_EQ(key.protection, master.protection);
        } catch (const EKeyUnavailable& failure) {
            ASSERT_TRUE(c.failure) << failure.Message();
            EXPECT_EQ(failure.Why(), *c.failure);
        }
        // Stands after the try block so that the count is checked for successes and failures
        // alike.
        EXPECT_EQ(asked, c.asked);
    }
    // Whatever reads the setting directly is refused too.
    EXPECT_THROW(ReadProfileCipherKey(), Exception);
}

TEST_F(MasterProtectedStore, ADamagedRecordIsAnErrorNotAnUnprotectedStore) {
    const struct {
        const char* value;
        const char* text;
    } damages[] = {
        {"Protection", "master pass"}, {"MasterSalt", "not hex"},      {"MasterSalt", ""},
        {"MasterCheck", "abc"},        {"MasterCost", "argon2id t=3"},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(std::string(d.value) + "=" + d.text);
        // Put back at the end of the round, so each round sees one damaged value beside an
        // otherwise whole record.
        const std::string kept = TRegIniFile("Kolvenbra").ReadString("Options", d.value, "");
        setOption(d.value, d.text);
        try {
            // The damage has to be noticed before any question, because no answer could open such
            // a record.
            ProfileKeyInForce(never());
            ADD_FAILURE() << "no error";
        } catch (const EKeyUnavailable&) {
            // This handler comes ahead of the one for Exception, so an EKeyUnavailable can't pass
            // as the expected error.
            ADD_FAILURE() << "taken for a wrong password";
        } catch (const Exception& error) {
            // The message has to name the damaged value, so that the user can find it.
            EXPECT_NE(error.Message().find(d.value), std::string::npos) << error.Message();
        }
        setOption(d.value, kept);
    }
    // The loop has restored the master password's values, so only the kind of protection is wrong
    // here.
    setOption("Protection", "keyring");
    EXPECT_THROW(ProfileKeyInForce(never()), Exception) << "a keyring record without its item";
}

TEST_F(MasterProtectedStore, AChangeFromAKeyNoLongerInForceChangesNothing) {
    const std::string alpha = TRegIniFile(kSites).ReadString("alpha", "PassWord", "");
    // Read before another program put the store under a new master password.
    const KeyInForce stale{master.key.copy(), master.protection};
    const KeyInForce newer = NewMasterKey(SecretBytes("n3wer"));
    ChangeProfileKey(master, newer);
    EXPECT_THROW(ChangeProfileKey(stale, UnprotectedKey()), Exception);
    EXPECT_EQ(ProfileKeyInForce([](int) { return std::optional(SecretBytes("n3wer")); }).key, newer.key);
    // Still readable under the newer key, so the refused change did not touch the site.
    EXPECT_EQ(passwordOf("alpha", newer.key.view()), "a-secret");
    EXPECT_NE(TRegIniFile(kSites).ReadString("alpha", "PassWord", ""), alpha);
}
