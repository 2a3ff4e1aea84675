// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/RegIniFile.h"
#include "StoreInspection.h"
#include "TempStore.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Runs TRegIniFile against a real store file and checks text round trips, name folding, listing
// orders, erasing, batch writes, error messages and grouped writes. A test usually writes through
// the accessor and then looks at the result from one of three sides: the accessor again, the typed
// bytes through RegistryStore (storeRaw and raw), or row counts over a separate SQLite connection
// (committedValues and committedKeys). The counts cover the whole file, not one section, so tests
// that use them depend on knowing every key and value they have created. The file belongs to the
// fixture, so no test sees what another one wrote.
class RegIniFileTest : public ::testing::Test {
protected:
    // Sets a typed value the accessor itself never writes, as another program could.
    void storeRaw(const std::string& path, const std::string& name, uint32_t type, const std::string& data) {
        auto store = RegistryStore::Open(RegistryFilePath());
        store->SetValue(store->CreateKey(RegistryStore::kRoot, SplitKeyPath(path)), name, type, data);
    }
    // Returns the stored type and bytes without any conversion. A missing key or value comes back
    // as a marker with type 0 and no data, so the caller's comparison fails instead of an empty
    // optional being dereferenced.
    RegistryValue raw(const std::string& path, const std::string& name) {
        auto store = RegistryStore::Open(RegistryFilePath());
        auto key = store->FindKey(RegistryStore::kRoot, SplitKeyPath(path));
        if (!key) return {"<no key>", 0, ""};
        return store->Value(*key, name).value_or(RegistryValue{"<no value>", 0, ""});
    }
    int64_t committedValues() { return committedNumber(temp.path(), "SELECT count(*) FROM key_values"); }
    int64_t committedKeys() { return committedNumber(temp.path(), "SELECT count(*) FROM keys"); }

    // A fixture member outlives the locals of the test body, so accessors and stores opened in a
    // test are gone before the file's holder is destroyed.
    TempStore temp;
};

TEST_F(RegIniFileTest, StringValuesKeepEveryByteAndEndWithAZero) {
    // The s suffix keeps the embedded zeros: built from a plain char pointer, the string would
    // stop after its first byte. Here it has 13 bytes, and the value stored below has 14.
    const std::string password = "\x01\0\xff\0mid\0\x81\x8d\x8f\x90\x9d"s;
    TRegIniFile reg("Kolvenbra\\SiTES");
    reg.WriteString("site", "PassWord", password);
    EXPECT_EQ(reg.ReadString("site", "PassWord", "default"), password);
    const RegistryValue stored = raw("Kolvenbra\\SiTES\\site", "PassWord");
    EXPECT_EQ(stored.type, REG_SZ);
    EXPECT_EQ(stored.data, password + '\0');
}

TEST_F(RegIniFileTest, ReadsStringTypesAsStored) {
    // Reading takes off at most one final zero, whatever comes before it: the three bytes of
    // "a\0\0" give the two bytes "a\0", while "abc" without a zero loses nothing.
    struct Case {
        uint32_t type;
        std::string data;
        std::string text;
    } cases[] = {
        {REG_SZ, "abc\0"s, "abc"},
        {REG_SZ, "abc", "abc"}, // written without its zero by another program: read whole
        {REG_SZ, "", ""},
        {REG_SZ, "a\0\0"s, "a\0"s},
        {REG_EXPAND_SZ, "%HOME%\\x\0"s, "%HOME%\\x"}, // never expanded
    };
    // An empty path puts the accessor at the root, so its section "k" is the same key that
    // storeRaw creates from the path "k".
    TRegIniFile reg("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        storeRaw("k", "v", c.type, c.data);
        EXPECT_EQ(reg.ReadString("k", "v", "default"), c.text);
    }
}

TEST_F(RegIniFileTest, MissingSectionOrValueGivesTheDefaultAndCreatesNothing) {
    TRegIniFile reg("Kolvenbra");
    reg.WriteString("present", "x", "1");
    // Counted after the first write, because both opening the accessor and writing create keys.
    // From here on there are only reads, and the number must stay the same.
    const int64_t keys = committedKeys();
    EXPECT_EQ(reg.ReadString("absent", "x", "dflt"), "dflt");
    EXPECT_EQ(reg.ReadString("present", "absent", "dflt"), "dflt");
    EXPECT_EQ(reg.ReadInteger("absent\\deeper", "x", 21), 21);
    EXPECT_TRUE(reg.ReadSectionNames("absent").empty());
    EXPECT_EQ(committedKeys(), keys);
}

TEST_F(RegIniFileTest, NamesMatchWithoutRegardToCaseAndKeepTheFirstSpelling) {
    TRegIniFile reg("Kolvenbra\\SiTES");
    reg.WriteString("MySite", "HostName", "first");
    // Finds the key and value made by the line before, so only the text changes: one section and
    // one name remain, both in their first spelling.
    reg.WriteString("MYSITE", "hostname", "second");
    std::vector<std::string> sites;
    reg.ReadSections(sites);
    EXPECT_EQ(sites, std::vector<std::string>{"MySite"});
    EXPECT_EQ(reg.ReadSectionNames("mysite"), std::vector<std::string>{"HostName"});
    EXPECT_EQ(reg.ReadString("mYsItE", "HOSTNAME", ""), "second");
    // The path is reported in the spelling the keys were created with, not the one passed in.
    EXPECT_EQ(TRegIniFile("KOLVENBRA\\sites").CurrentPath(), "Kolvenbra\\SiTES");
}

TEST_F(RegIniFileTest, LettersOfTheCodePageFoldAsTheRegistryFoldsThem) {
    // The distance between a small letter and its capital is not constant in these bytes: E9 to C9
    // is 20 hex, FF to 9F is 60 and 9A to 8A is 10. Folding by clearing one bit would pass the
    // first row and fail the next two.
    struct Case {
        std::string created, lookedUp;
        bool same;
    } cases[] = {
        {"Caf\xe9", "CAF\xc9", true},           // é É
        {"\xff", "\x9f", true},                 // ÿ Ÿ
        {"\x9a\x9c\x9e", "\x8a\x8c\x8e", true}, // š œ ž
        {"\xf7", "\xd7", false},                // ÷ and × are no letters
        {"\xdf", "SS", false},                  // ß has no capital of its own
        {"a_b", "A_B", true},
    };
    TRegIniFile reg("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created);
        reg.WriteString("fold", c.created, "x");
        EXPECT_EQ(reg.ReadString("fold", c.lookedUp, "missing"), c.same ? "x" : "missing");
        // Each round starts with an empty section, so a name left by an earlier row cannot answer
        // the lookup of a later one.
        reg.EraseSection("fold");
    }
}

TEST_F(RegIniFileTest, SubkeysListInCaseInsensitiveOrder) {
    TRegIniFile reg("Kolvenbra\\SiTES");
    // Created out of order, so that creation order cannot pass for sorted order. "_" is 5F,
    // between "Z" (5A) and "a" (61): comparing in small letters would put "_under" first instead
    // of after "zulu".
    for (const char* name : {"zulu", "_under", "beta", "ALPHA2", "Alpha", "\xc9mile", "Gamma", "alpha1"})
        reg.WriteString(name, "HostName", "h");
    // The old entry shows that ReadSections replaces the contents of the list, unlike
    // ReadSectionValues, which merges into it.
    std::vector<std::string> names{"left over"};
    reg.ReadSections(names);
    // Capitals compared as UTF-16: "_" sorts after the letters, "É" after all of ASCII.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha1", "ALPHA2", "beta", "Gamma", "zulu", "_under",
                                               "\xc9mile"}));
}

TEST_F(RegIniFileTest, ValuesListInCreationOrderAndKeepTheirPlaceWhenOverwritten) {
    TRegIniFile reg("Kolvenbra\\Settings");
    // The fourth name is the second one in another case. It overwrites "Alpha" where it stands,
    // which leaves three names.
    for (const char* ident : {"zeta", "Alpha", "mid", "alpha"})
        reg.WriteString("TfrmMain", ident, "v");
    EXPECT_EQ(reg.ReadSectionNames("TfrmMain"), (std::vector<std::string>{"zeta", "Alpha", "mid"}));

    auto store = RegistryStore::Open(RegistryFilePath());
    auto key = store->FindKey(RegistryStore::kRoot, {"Kolvenbra", "Settings", "TfrmMain"});
    ASSERT_TRUE(key);
    // Once deleted, a value loses its place and its spelling. Writing "Zeta" afterwards makes a
    // new value that goes to the end, whereas an overwrite would have stayed first.
    store->DeleteValue(*key, "zeta");
    reg.WriteString("TfrmMain", "Zeta", "again");
    EXPECT_EQ(reg.ReadSectionNames("TfrmMain"), (std::vector<std::string>{"Alpha", "mid", "Zeta"}));
}

TEST_F(RegIniFileTest, OnePassGivesEverySubkeyWithItsValuesInTheirOrders) {
    TRegIniFile reg("Kolvenbra\\SiTES");
    reg.WriteString("beta", "Port", "21");
    reg.WriteString("beta", "HostName", "b");
    reg.WriteString("Alpha", "LogIn", "a");
    // Overwrites "Port", which must still come before "HostName" and keep its capital in the
    // result.
    reg.WriteString("beta", "port", "2121");
    // Storing a value creates the key, and deleting that value again leaves a key with no values.
    // Such a key must still be listed, with an empty list.
    storeRaw("Kolvenbra\\SiTES\\empty", "x", REG_DWORD, "\1\0\0\0"s);
    auto store = RegistryStore::Open(RegistryFilePath());
    store->DeleteValue(*store->FindKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", "empty"}), "x");
    // A key two levels down. It must neither appear as a section of its own nor add its value to
    // those of "beta".
    storeRaw("Kolvenbra\\SiTES\\beta\\below", "deeper", REG_SZ, "no\0"s);

    const auto sections = reg.ReadSectionsWithValues();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "Alpha");
    EXPECT_EQ(sections[0].values, (std::vector<RegistryValue>{{"LogIn", REG_SZ, "a\0"s}}));
    EXPECT_EQ(sections[1].name, "beta");
    EXPECT_EQ(sections[1].values,
              (std::vector<RegistryValue>{{"Port", REG_SZ, "2121\0"s}, {"HostName", REG_SZ, "b\0"s}}));
    EXPECT_EQ(sections[2].name, "empty");
    EXPECT_TRUE(sections[2].values.empty());
    // FindValue ignores case too. The fallback turns a missing value into empty data, which fails
    // the comparison without reading an empty optional.
    EXPECT_EQ(FindValue(sections[1].values, "PORT").value_or(RegistryValue{}).data, "2121\0"s);
    // Opening the accessor creates this key, so this covers a key without subkeys, not a missing
    // one.
    EXPECT_TRUE(TRegIniFile("Kolvenbra\\Nothing").ReadSectionsWithValues().empty());
}

TEST_F(RegIniFileTest, EraseSectionRemovesTheWholeTreeBelowIt) {
    TRegIniFile reg("Kolvenbra");
    reg.WriteString("SiTES\\a", "v", "1");
    reg.WriteString("SiTES\\a\\b\\c\\d", "v", "4");
    reg.WriteString("SiTES\\a\\b", "v", "2");
    // "b2" and the later "ab" are there to catch matching by text instead of by key: "b2" goes
    // because it lies below "a", while "ab" merely begins with the same letter and stays.
    reg.WriteString("SiTES\\a\\b2", "v", "2");
    reg.WriteString("SiTES\\ab", "v", "sibling");
    // An empty section name stands for the accessor's own key, here "Kolvenbra".
    reg.WriteString("", "own", "kept");
    const int64_t keysBefore = committedKeys();

    reg.EraseSection("sites\\A");
    std::vector<std::string> left;
    TRegIniFile("Kolvenbra\\SiTES").ReadSections(left);
    EXPECT_EQ(left, std::vector<std::string>{"ab"});
    // Eight keys exist before: Kolvenbra, SiTES, a, b, c, d, b2 and ab. The five that go are a and
    // the four below it.
    EXPECT_EQ(committedKeys(), keysBefore - 5);
    EXPECT_EQ(committedValues(), 2); // the sibling's and the program key's own
}

TEST_F(RegIniFileTest, EraseSectionOfNoSubkeyErasesNothing) {
    TRegIniFile reg("Kolvenbra");
    reg.WriteString("", "own", "kept");
    reg.WriteString("SiTES\\a", "v", "1");
    // The first three names hold no key name at all. If they were taken as the current key,
    // erasing would wipe out the program's whole tree, so they must do nothing, just like names
    // that are not found.
    for (const char* section : {"", "\\", "\\\\", "missing", "SiTES\\missing"}) {
        SCOPED_TRACE(section);
        reg.EraseSection(section);
        EXPECT_EQ(reg.ReadString("", "own", ""), "kept");
        EXPECT_EQ(reg.ReadString("SiTES\\a", "v", ""), "1");
    }
}

TEST_F(RegIniFileTest, ReadSectionValuesMergesIntoTheList) {
    using Lines = std::vector<std::string>;
    // The list is matched by the text before the first "=", and each stored value acts on the
    // first matching line only. In the last row the empty "a" removes "a=1" but not "a=dup", "c"
    // is replaced where it stands, "D" is appended and the empty "e" adds nothing.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> stored;
        Lines before, after;
    } cases[] = {
        {"appends new idents in creation order", {{"b", "2"}, {"a", "1"}}, {"x"}, {"x", "b=2", "a=1"}},
        {"replaces in place, case ignored",
         {{"Cmd", "new"}},
         {"a=1", "CMD=old", "z"},
         {"a=1", "Cmd=new", "z"}},
        {"replaces only the first match", {{"k", "3"}}, {"K=1", "k=2"}, {"k=3", "k=2"}},
        {"an empty text removes the line", {{"k", ""}}, {"a", "k=old", "b"}, {"a", "b"}},
        {"an empty text adds nothing", {{"k", ""}}, {"a"}, {"a"}},
        {"lines without = never match", {{"k", "v"}}, {"k", "kk=1"}, {"k", "kk=1", "k=v"}},
        {"the first = ends the name", {{"a", "x=y"}}, {"a=b=c"}, {"a=x=y"}},
        {"no section changes nothing", {}, {"a=1"}, {"a=1"}},
        {"removals, replacements and additions together keep the order",
         {{"a", ""}, {"D", "4"}, {"c", "3"}, {"e", ""}},
         {"a=1", "b=2", "c=0", "a=dup"},
         {"b=2", "c=3", "a=dup", "D=4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRegIniFile reg("Kolvenbra");
        // Removes the values of the previous row. For the row that stores nothing it also leaves
        // the section missing, which is the case that row is about.
        reg.EraseSection("Custom Commands");
        for (const auto& [ident, text] : c.stored)
            reg.WriteString("Custom Commands", ident, text);
        // A copy, because ReadSectionValues changes the list it is given.
        Lines list = c.before;
        reg.ReadSectionValues("Custom Commands", list);
        EXPECT_EQ(list, c.after);
    }
}

TEST_F(RegIniFileTest, ReadIntegerConvertsAsTheToolkitDoes) {
    // -99 is the default passed in and not the value of any valid row, so it marks text that was
    // refused. Leading spaces are accepted but trailing ones are not. Hexadecimal may fill all 32
    // bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is one too large. The text with a
    // zero inside is split into two literals because "\02" would be read as a single octal escape.
    struct Case {
        std::string text;
        int value;
    } cases[] = {
        {"2121", 2121},
        {"  42", 42},
        {"+7", 7},
        {"-7", -7},
        {"$1F", 31},
        {"0x1f", 31},
        {"x10", 16},
        {"$FFFFFFFF", -1},
        {"-2147483648", INT32_MIN},
        {"42 ", -99},
        {"", -99},
        {"abc", -99},
        {"2147483648", -99},
        {"4\0"s
         "2",
         -99},
        {"$123456789", -99},
        {"--1", -99},
    };
    TRegIniFile reg("Kolvenbra\\SiTES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        reg.WriteString("site", "Port", c.text);
        EXPECT_EQ(reg.ReadInteger("site", "Port", -99), c.value);
    }
}

TEST_F(RegIniFileTest, ReadIntegerTakesANumberValueAsItsNumber) {
    // The four bytes are little-endian: 51 hex is 81 and 08 in the second place is 8 * 256 = 2048,
    // together 2129. The default of 21 would show that the number was not read.
    storeRaw("k", "n", REG_DWORD, "\x51\x08\0\0"s);
    EXPECT_EQ(TRegIniFile("").ReadInteger("k", "n", 21), 2129);
}

TEST_F(RegIniFileTest, ValuesOfOtherTypesAreNoText) {
    const std::pair<uint32_t, std::string> values[] = {{REG_NONE, ""},
                                                       {REG_BINARY, "\x01\x02"},
                                                       {REG_DWORD, "\x15\0\0\0"s},
                                                       {REG_MULTI_SZ, "a\0\0"s},
                                                       {11, "12345678"}};
    TRegIniFile reg("");
    for (const auto& [type, data] : values) {
        SCOPED_TRACE(type);
        storeRaw("Custom Commands", "Bad", type, data);
        // ReadString names the value as the caller spelled it, 'bad', whereas ReadSectionValues
        // further down takes the name from the store, 'Bad'.
        try {
            reg.ReadString("Custom Commands", "bad", "");
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Invalid data type for 'bad'");
        }
        // The line matches the bad value's name, so a merge that changed the list before checking
        // the type would show up here.
        std::vector<std::string> list{"Bad=kept"};
        try {
            reg.ReadSectionValues("Custom Commands", list);
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Invalid data type for 'Bad'");
        }
        EXPECT_EQ(list, std::vector<std::string>{"Bad=kept"});
    }
    // The bytes are digits and would convert to 12 if they were taken as text. The type alone has
    // to cause the error, and the default must not hide it.
    storeRaw("k", "bin", REG_BINARY, "12");
    EXPECT_THROW(reg.ReadInteger("k", "bin", 0), ERegistryException);
}

TEST_F(RegIniFileTest, WritesThatTheStoreRefusesRaiseAndLeaveNothingBehind) {
    // The rows fail at different points: a key name of 256 characters, a control character in the
    // second part of a path, and a value name of 16384 characters. In the last two "new" could
    // already have been created when the refusal comes, so that step has to be undone.
    struct Case {
        std::string section, ident, message;
    } cases[] = {
        {std::string(256, 'k'), "v", "Failed to create key " + std::string(256, 'k')},
        {"new\\bad\x01name", "v", "Failed to create key new\\bad\x01name"},
        {"new", std::string(16384, 'v'), "Failed to set data for '" + std::string(16384, 'v') + "'"},
    };
    TRegIniFile reg("Kolvenbra");
    const int64_t keys = committedKeys();
    for (const auto& c : cases) {
        // Shortened because a message can carry a name of more than 16000 characters.
        SCOPED_TRACE(c.message.substr(0, 40));
        try {
            reg.WriteString(c.section, c.ident, "x");
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(committedKeys(), keys); // "new" is not left behind
    }
}

TEST_F(RegIniFileTest, WriteStringsWritesInOrderAsWriteStringWouldEach) {
    TRegIniFile reg("Kolvenbra\\Settings");
    reg.WriteString("TfrmMain", "kept", "0");
    // A name given twice keeps its first place and spelling and takes the last text.
    reg.WriteStrings("TfrmMain", {{"b", "2"}, {"a", "'1'"}, {"KEPT", "9"}, {"B", "3"}});
    EXPECT_EQ(reg.ReadSectionNames("TfrmMain"), (std::vector<std::string>{"kept", "b", "a"}));
    std::vector<std::string> lines;
    reg.ReadSectionValues("TfrmMain", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept=9", "b=3", "a='1'"}));
    // Quotes are ordinary characters of the text and are stored unchanged, followed by the final
    // zero.
    EXPECT_EQ(raw("Kolvenbra\\Settings\\TfrmMain", "a").data, "'1'"s + '\0');
    // No values: not even the section is created.
    reg.WriteStrings("Other", {});
    std::vector<std::string> sections;
    reg.ReadSections(sections);
    EXPECT_EQ(sections, std::vector<std::string>{"TfrmMain"});
}

TEST_F(RegIniFileTest, WriteStringsThatTheStoreRefusesLeaveNothingOfTheBatch) {
    // One of the lengths refused as a value name. Placed second in its batch, it fails after a
    // good value and before another.
    const std::string tooLong(16384, 'v');
    struct Case {
        std::string section;
        TRegIniFile::TextValues values;
        std::string message;
    } cases[] = {
        {std::string(256, 'k'), {{"v", "x"}}, "Failed to create key " + std::string(256, 'k')},
        {"new", {{"first", "1"}, {tooLong, "2"}, {"third", "3"}}, "Failed to set data for '" + tooLong + "'"},
    };
    TRegIniFile reg("Kolvenbra");
    const int64_t keys = committedKeys();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 40));
        try {
            reg.WriteStrings(c.section, c.values);
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(committedKeys(), keys);
        // Zero is exact here, since opening "Kolvenbra" creates a key but no value.
        EXPECT_EQ(committedValues(), 0); // "first" is not left behind either
    }
}

TEST_F(RegIniFileTest, CreateDropsALeadingBackslashAndCreatesThePath) {
    TRegIniFile reg("\\Kolvenbra\\Settings");
    EXPECT_EQ(reg.CurrentPath(), "Kolvenbra\\Settings");
    std::vector<std::string> keys;
    // Listing the root shows that the leading backslash did not produce a key with an empty name
    // above "Kolvenbra".
    TRegIniFile("").ReadSections(keys);
    EXPECT_EQ(keys, std::vector<std::string>{"Kolvenbra"});
    TRegIniFile("Kolvenbra").ReadSections(keys);
    EXPECT_EQ(keys, std::vector<std::string>{"Settings"});
}

TEST_F(RegIniFileTest, OpenKeyMovesDownFromTheCurrentKey) {
    TRegIniFile reg("Kolvenbra");
    // Without permission to create, a missing key gives false and the accessor stays where it was.
    EXPECT_FALSE(reg.OpenKey("SiTES", false));
    EXPECT_EQ(reg.CurrentPath(), "Kolvenbra");
    EXPECT_TRUE(reg.OpenKey("SiTES", true));
    EXPECT_EQ(reg.CurrentPath(), "Kolvenbra\\SiTES");
    // An empty path succeeds without moving, even when creating is not allowed.
    EXPECT_TRUE(reg.OpenKey("", false));
    EXPECT_EQ(reg.CurrentPath(), "Kolvenbra\\SiTES");
    EXPECT_TRUE(TRegIniFile("Kolvenbra").OpenKey("sites", false));
}

TEST_F(RegIniFileTest, AKeyThatCannotBeCreatedStillBecomesCurrent) {
    // Writes after a failed open must never land in the key that was current before.
    TRegIniFile reg("Kolvenbra");
    // Longer than the 256 characters that are already refused as a key name.
    const std::string bad(300, 'x');
    EXPECT_FALSE(reg.OpenKey(bad, true));
    EXPECT_THROW(reg.WriteString("site", "HostName", "h"), ERegistryException);
    // A fresh accessor looks in the former current key, where the refused write would have ended
    // up if the failed open had left the accessor there.
    EXPECT_EQ(TRegIniFile("Kolvenbra").ReadString("site", "HostName", "none"), "none");
}

TEST_F(RegIniFileTest, AGroupIsCommittedWholeOrNotAtAll) {
    TRegIniFile reg("Kolvenbra\\Settings");
    {
        TRegIniFile::Transaction group(reg);
        reg.EraseSection("TfrmMain");
        reg.WriteString("TfrmMain", "a", "1");
        reg.WriteString("TfrmMain", "b", "2");
        // Counted over another connection. The accessor itself would already see both values
        // inside its own group.
        EXPECT_EQ(committedValues(), 0); // nobody else sees half a group
        group.Commit();
    }
    EXPECT_EQ(committedValues(), 2);
    {
        // Leaving the block without Commit undoes the erase together with the write, so "a" and
        // "b" are back and "c" is gone.
        TRegIniFile::Transaction group(reg);
        reg.EraseSection("TfrmMain");
        reg.WriteString("TfrmMain", "c", "3");
        // not committed: left by an error, say
    }
    EXPECT_EQ(reg.ReadSectionNames("TfrmMain"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(committedValues(), 2);
}

TEST_F(RegIniFileTest, NestedGroupsJoinTheOuterOne) {
    TRegIniFile reg("Kolvenbra");
    // Another accessor of the same file shares its connection, and so the group.
    TRegIniFile other("Kolvenbra");
    {
        TRegIniFile::Transaction outer(reg);
        reg.WriteString("s", "outer", "1");
        {
            TRegIniFile::Transaction inner(other);
            other.WriteString("s", "inner", "1");
            inner.Commit();
        }
        {
            // An inner group that is not committed takes back its own write only. "outer" and
            // "inner" survive and are committed later by the outer group.
            TRegIniFile::Transaction undone(reg);
            reg.WriteString("s", "undone", "1");
        }
        EXPECT_EQ(committedValues(), 0);
        outer.Commit();
    }
    EXPECT_EQ(reg.ReadSectionNames("s"), (std::vector<std::string>{"outer", "inner"}));
    {
        TRegIniFile::Transaction outer(reg);
        // Destroyed before the outer group, as locals go in reverse order. Its Commit merely hands
        // the write to the outer group, which is then dropped and takes "lost" with it.
        TRegIniFile::Transaction inner(reg);
        reg.WriteString("s", "lost", "1");
        inner.Commit();
    }
    EXPECT_EQ(reg.ReadString("s", "lost", "none"), "none");
}

} // namespace
