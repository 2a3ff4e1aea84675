// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegToolRun.h"
#include "StoreDump.h"
#include "TempStore.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace std::string_literals;

namespace {

// Runs the registry tool as a separate process on a temporary store and checks its exit code, its
// output and what the store holds afterwards. The store is read back directly or as a text dump,
// not through the tool, so an error in the tool's own reading cannot hide one in its writing. Some
// tests fill the store through the program's classes first, which also shows that both work on the
// same data. The helper here gives nothing when the key does not exist.
std::optional<RegistryValue> storedValue(const std::vector<std::string>& key, const std::string& name) {
    auto store = RegistryStore::Open(RegistryFilePath());
    auto id = store->FindKey(RegistryStore::kRoot, key);
    if (!id) return std::nullopt;
    return store->Value(*id, name);
}

TEST(ZefrunRegAdd, StoresEachTypeAsTheRegistryDoes) {
    struct Case {
        QStringList args;
        uint32_t type;
        // The exact bytes expected. Strings include their closing zero, so an empty one is a
        // single zero byte, and "é €" is held in one byte per character. A number has its low byte
        // first: 2121 is 0x0849 and is stored as 49 08 00 00.
        std::string data;
    } cases[] = {
        {{"/v", "HostName", "/d", "site-host"}, REG_SZ, "site-host\0"s},
        {{"/v", "Empty"}, REG_SZ, "\0"s},
        {{"/v", "Accent", "/d", QString::fromUtf8("Café €")}, REG_SZ, "Caf\xe9 \x80\0"s},
        {{"/v", "Path", "/t", "reg_expand_sz", "/d", "%HOME%\\x"}, REG_EXPAND_SZ, "%HOME%\\x\0"s},
        {{"/v", "Port", "/t", "REG_DWORD", "/d", "2121"}, REG_DWORD, "\x49\x08\0\0"s},
        {{"/v", "Mask", "/t", "REG_DWORD", "/d", "0xFFFFFFFF"}, REG_DWORD, "\xff\xff\xff\xff"s},
        {{"/v", "Blob", "/t", "REG_BINARY", "/d", "00ff7F"}, REG_BINARY, "\0\xff\x7f"s},
        {{"/v", "NoBytes", "/t", "REG_BINARY"}, REG_BINARY, ""},
        {{"/v", "List", "/t", "REG_MULTI_SZ", "/d", "one\\0two"}, REG_MULTI_SZ, "one\0two\0\0"s},
        {{"/v", "NoItems", "/t", "REG_MULTI_SZ", "/d", ""}, REG_MULTI_SZ, "\0"s},
        {{"/ve", "/d", "default"}, REG_SZ, "default\0"s},
    };
    TempStore temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RegToolResult result = runRegTool(QStringList{"add", "HKCU\\Kolvenbra\\Test"} + c.args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Depends on the rows putting the option first: after "/v" comes the name, while "/ve"
        // means the default value, whose name is empty.
        const std::string name = c.args.first() == "/ve" ? "" : c.args[1].toStdString();
        const auto value = storedValue({"Kolvenbra", "Test"}, name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
}

TEST(ZefrunRegAdd, EveryWayOfWritingAKeyNamesTheSameKey) {
    TempStore temp;
    // Long and short root names, no root name and different letter case all have to lead to one
    // key. The dump shows the spelling of the first call, since later ones find the key already
    // there.
    for (const char* key : {"HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\One", "HKCU\\kolvenbra\\sites\\one",
                            "hkcu\\Kolvenbra\\SiTES\\ONE", "Kolvenbra\\SiTES\\One"})
        ASSERT_EQ(runRegTool({"add", key}).exitCode, 0) << key;
    EXPECT_EQ(dumpStore(temp.path()), "[]\n[Kolvenbra]\n[Kolvenbra\\SiTES]\n[Kolvenbra\\SiTES\\One]\n");
}

TEST(ZefrunReg, QueryShowsValuesThenSubkeys) {
    TempStore temp;
    {
        TRegIniFile reg("Kolvenbra\\SiTES");
        // The s suffix keeps the zero byte inside the string; a plain literal would end at "h".
        // The query has to show that byte as \0.
        reg.WriteString("Site", "HostName", "h\0st"s);
        // "b" is created before "A" but is expected after it, so subkeys are listed by name. The
        // values, in contrast, appear in the order they were added.
        reg.WriteString("Site\\b", "x", "1");
        reg.WriteString("Site\\A", "x", "1");
    }
    auto store = RegistryStore::Open(RegistryFilePath());
    auto site = store->FindKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", "Site"});
    store->SetValue(*site, "Port", REG_DWORD, "\x15\0\0\0"s);
    // An empty name is the default value, which the query prints as "(Default)".
    store->SetValue(*site, "", REG_BINARY, "\x01\xab"s);
    // The lower-case path still finds the key, and the output uses the spelling from the store.
    const RegToolResult result = runRegTool({"query", "HKCU\\kolvenbra\\sites\\site"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "\nHKEY_CURRENT_USER\\Kolvenbra\\SiTES\\Site\n"
                          "    HostName    REG_SZ    h\\0st\n"
                          "    Port    REG_DWORD    0x15\n"
                          "    (Default)    REG_BINARY    01AB\n"
                          "\n"
                          "HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\Site\\A\n"
                          "HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\Site\\b\n");
}

TEST(ZefrunReg, ShowsTheControlCharactersOfAFileEscapedNeverRaw) {
    TempStore temp;
    // Puts the header line in front, so the cases need to give just the lines that matter to them.
    const auto file = [](const std::string& lines) {
        return QByteArray::fromStdString("Windows Registry Editor Version 5.00\n\n" + lines);
    };
    // Imports from standard input a value with escape, bell and delete characters in its name and
    // data; the query case below reads it back.
    ASSERT_EQ(runRegTool({"import", "-"}, file("[HKCU\\Evil]\n\"na\x1b]0;owned\x07me\"=\"da\x1bta\x7f\"\n"))
                  .exitCode,
              0);
    const struct {
        QStringList args;
        QByteArray input;
        std::string shown;
    } cases[] = {
        {{"query", "HKCU\\Evil"}, {}, "    na\\x1b]0;owned\\x07me    REG_SZ    da\\x1bta\\x7f\n"},
        {{"import", "-"},
         file("[HKCU\\x]\n\"v\"=hex:4\x1b[2J\n"),
         "'4\\x1b[2J' is not a byte in hexadecimal"},
        {{"import", "-"}, file("[HKCU\\x\x1b]2;t\x07]\n"), "'x\\x1b]2;t\\x07'"},
        {{"delete", "HKCU\\Evil", "/v", "gone\x1b"}, {}, "no value gone\\x1b in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RegToolResult result = runRegTool(c.args, c.input);
        // Both streams are joined because a query prints to one and error messages go to the
        // other, and the rule about raw bytes holds for both.
        const std::string printed = result.out + result.err;
        EXPECT_NE(printed.find(c.shown), std::string::npos) << printed;
        // Newline is the one control character allowed. Where char is signed, bytes above 0x7f are
        // negative and fail as well, so the output has to be plain ASCII.
        for (char byte : printed)
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f)) << "raw byte " << int(byte);
    }
}

TEST(ZefrunReg, DeleteRemovesAValueOrAWholeKey) {
    TempStore temp;
    {
        TRegIniFile reg("Kolvenbra\\SiTES");
        // Creates three levels, so deleting the top one also has to take the keys below it.
        reg.WriteString("Gone\\deep\\deeper", "x", "1");
        reg.WriteString("Kept", "HostName", "h");
        reg.WriteString("Kept", "LogIn", "l");
    }
    // Both deletions use another letter case than the stored names. Of the "Kept" key just
    // HostName must remain: type 1 with the bytes 68 00, an "h" and its closing zero.
    EXPECT_EQ(runRegTool({"delete", "HKCU\\Kolvenbra\\SiTES\\gone"}).exitCode, 0);
    EXPECT_EQ(runRegTool({"delete", "HKCU\\Kolvenbra\\SiTES\\Kept", "/v", "login", "/f"}).exitCode, 0);
    EXPECT_EQ(dumpStore(temp.path()), "[]\n[Kolvenbra]\n[Kolvenbra\\SiTES]\n[Kolvenbra\\SiTES\\Kept]\n"
                                      "  HostName type 1 = 6800\n");
}

TEST(ZefrunReg, ExitCodesTellNotFoundFromBadInput) {
    struct Case {
        QStringList args;
        // 0 means done, 1 that the key or value named does not exist, and 2 that the command line
        // or its data cannot be used. For example, 4294967296 is one more than 32 bits can hold,
        // and "abc" has an odd number of hexadecimal digits.
        int exitCode;
    } cases[] = {
        {{"query", "HKCU\\Kolvenbra"}, 0},
        {{"query", "HKCU\\Missing"}, 1},
        {{"delete", "HKCU\\Missing"}, 1},
        {{"delete", "HKCU\\Kolvenbra", "/v", "missing"}, 1},
        {{"delete", "HKCU\\Kolvenbra", "/ve"}, 1},
        {{"export", "HKCU\\Missing", "-"}, 1},
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"query"}, 2},
        {{"query", "a", "b"}, 2},
        {{"add", "HKCU\\Kolvenbra", "/v"}, 2},
        {{"add", "HKCU\\Kolvenbra", "/v", "a", "/ve"}, 2},
        {{"add", "HKCU\\Kolvenbra", "/d", "data"}, 2},
        {{"add", "HKCU\\Kolvenbra", "/v", "a", "/t", "REG_QWORD"}, 2},
        {{"add", "HKCU\\Kolvenbra", "/v", "a", "/t", "REG_DWORD", "/d", "4294967296"}, 2},
        {{"add", "HKCU\\Kolvenbra", "/v", "a", "/t", "REG_BINARY", "/d", "abc"}, 2},
        {{"add", "HKCU\\Kolvenbra", "/v", QString::fromUtf8("日本")}, 2},
        {{"add", "HKLM\\Software\\x"}, 2},
        {{"add", "HKCU\\" + QString(300, 'k')}, 2},
        {{"delete", "HKCU"}, 2},
        {{"import", "/nonexistent/file.reg"}, 2},
        {{"rekey", "only-one"}, 2},
    };
    TempStore temp;
    // Creates the key so that the first query succeeds and the missing-value cases fail on the
    // value, not on the key. It has to happen before the snapshot.
    TRegIniFile("Kolvenbra");
    const std::string before = dumpStore(temp.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const RegToolResult result = runRegTool(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.exitCode != 0) {
            EXPECT_FALSE(result.err.empty());
        }
        // Compared after every case, so a rejected command that had already written something
        // would be caught at the command that did it.
        EXPECT_EQ(dumpStore(temp.path()), before);
    }
}

TEST(ZefrunReg, ADamagedStoreIsBadInputAndLeftAlone) {
    TempStore temp;
    const QByteArray garbage = "this is no database, but it holds the operator's notes\n";
    {
        // The block closes the file, and with that writes it out, before the tool opens it.
        QFile file(temp.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    // Covers reading, adding and importing. The same input is passed to all three, though it is
    // meant for the import.
    for (const QStringList& args : {QStringList{"query", "HKCU"}, QStringList{"add", "HKCU\\x", "/v", "a"},
                                    QStringList{"import", "-"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RegToolResult result =
            runRegTool(args, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\x]\n\"a\"=\"b\"\n");
        EXPECT_EQ(result.exitCode, 2);
        // The message has to name the store's path, so the operator can tell which file is
        // damaged.
        EXPECT_NE(result.err.find(temp.path().toStdString()), std::string::npos) << result.err;
        QFile file(temp.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The bytes must be unchanged: a tool that replaced the unreadable file with a new store
        // would destroy its contents.
        EXPECT_EQ(file.readAll(), garbage);
    }
}

TEST(ZefrunReg, WaitsForAnotherProgramThatIsWriting) {
    TempStore temp;
    TRegIniFile("Kolvenbra");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(temp.path().toLocal8Bit().constData(), &db), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first change, so the
    // tool meets a busy store from the start.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    QProcess tool;
    tool.start(ZEFRUN_REG_BINARY, {"add", "HKCU\\Kolvenbra", "/v", "written", "/d", "late"});
    QByteArray err;
    // Commits only after the tool has said that it is waiting, or after this wait has failed.
    // Releasing the lock earlier could let the tool finish without ever having met it.
    const bool waiting = waitForStandardError(tool, "waiting for", err);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Checked after the commit and the close, so a failure here does not leave the database locked
    // or open.
    ASSERT_TRUE(waiting) << err.toStdString();
    ASSERT_TRUE(tool.waitForFinished(60000));
    // err holds what was already read during the wait, so the rest is added to it for a complete
    // message.
    EXPECT_EQ(tool.exitCode(), 0) << (err + tool.readAllStandardError()).toStdString();
    EXPECT_EQ(TRegIniFile("Kolvenbra").ReadString("", "written", ""), "late");
}

} // namespace
