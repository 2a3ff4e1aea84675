// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's limits on what a .reg file brings in (512 levels of keys, 255-character
// key names, 16 MiB a value), and errors shown whole when a name holds a zero byte.
#include "RegToolRun.h"
#include "StoreDump.h"
#include "TempStore.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

// The key line of a key `levels` deep: HKEY_CURRENT_USER\k\k\...
std::string deepKey(size_t levels) {
    // The root does not count as a level: deepKey(2) gives "[HKEY_CURRENT_USER\k\k]", and
    // deepKey(513) is the key reported as 513 levels deep.
    std::string line = "[HKEY_CURRENT_USER";
    for (size_t i = 0; i < levels; ++i)
        line += "\\k";
    return line + "]\n";
}

// hexList(3) gives "ab,ab,ab". The list stays on one line however long it is, so it does not shift
// the line number an error has to name.
std::string hexList(size_t bytes) {
    std::string list;
    for (size_t i = 0; i < bytes; ++i)
        list += i == 0 ? "ab" : ",ab";
    return list;
}

// Imported through a file, as an operator's backup is; the import's result.
RegToolResult importFile(const TempStore& temp, const std::string& text) {
    const QString path = temp.dir() + "/file.reg";
    QFile file(path);
    // A short write counts as a failure too, since a cut-off file would test something else.
    // ADD_FAILURE is used because ASSERT macros cannot return from a function that yields a value.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    // QFile buffers what it is given, so the file is closed before the tool opens it by its path.
    file.close();
    return runRegTool({"import", path});
}

TEST(ZefrunRegLimits, FilesWithinTheLimitsAreTakenWhole) {
    const std::string atLimit(kMaxValueBytes - 1, 'v'); // with its terminating zero, 16 MiB
    TempStore temp;
    // The deepest key comes first and holds no values; both values belong to the key with the
    // 255-character name.
    const RegToolResult result = importFile(temp, kHeader + deepKey(kMaxKeyDepth) + "[HKEY_CURRENT_USER\\" +
                                                      std::string(kMaxKeyName, 'n') + "]\n\"big\"=\"" +
                                                      atLimit + "\"\n\"bin\"=hex:" + hexList(1000) + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto store = RegistryStore::Open(RegistryFilePath());
    // 512 names, each "k": the path below the root that deepKey wrote.
    std::vector<std::string> path(kMaxKeyDepth, "k");
    EXPECT_TRUE(store->FindKey(RegistryStore::kRoot, path));
    const auto key = store->FindKey(RegistryStore::kRoot, {std::string(kMaxKeyName, 'n')});
    ASSERT_TRUE(key);
    // The quoted text carried no terminating zero, but the stored string has one. Hex data gets
    // none, so "bin" holds exactly its 1000 bytes.
    EXPECT_EQ(store->Value(*key, "big")->data, atLimit + '\0');
    EXPECT_EQ(store->Value(*key, "bin")->data.size(), 1000u);
}

TEST(ZefrunRegLimits, AFileBeyondALimitIsRefusedWholeWithItsLine) {
    const std::string value = "[HKEY_CURRENT_USER\\Kolvenbra\\New]\n\"first\"=\"kept out\"\n";
    // The string case is one byte over because its zero counts. The last key line is beyond any
    // path the limits allow: 512 names of 255 characters with 511 backslashes between them make
    // 131071, and it has 200000.
    struct Case {
        const char* what;
        std::string file;
        int line;
        std::string message;
    } const cases[] = {
        {"a key 513 levels deep", kHeader + value + deepKey(kMaxKeyDepth + 1), 5,
         "would lie 513 levels deep: keys go at most 512 levels deep"},
        {"a key name of 256 characters",
         kHeader + value + "[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]\n", 5,
         "a key name is 1 to 255 printable characters"},
        {"a string of 16 MiB and its zero",
         kHeader + value + "\"big\"=\"" + std::string(kMaxValueBytes, 'v') + "\"\n", 5,
         "the value holds more than 16 MiB, the most a value may hold"},
        {"binary data of 16 MiB and a byte",
         kHeader + value + "\"big\"=hex:" + hexList(kMaxValueBytes + 1) + "\n", 5,
         "the value holds more than 16 MiB, the most a value may hold"},
        {"a value name of 16384 characters",
         kHeader + value + "\"" + std::string(kMaxValueName + 1, 'n') + "\"=\"v\"\n", 5,
         "a value name holds more than 16383 characters, the most a value name may hold"},
        {"a key line longer than any key",
         kHeader + value + "[HKEY_CURRENT_USER\\" + std::string(200000, 'n') + "]\n", 5,
         "a key line is longer than any key can be (at most 512 levels deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore temp;
        // Gives the store something to lose, so the comparison of dumps covers existing keys as
        // well as the new one.
        TRegIniFile("Kolvenbra\\SiTES\\site").WriteString("", "HostName", "h");
        const std::string before = dumpStore(temp.path());
        const RegToolResult result = importFile(temp, c.file);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("line " + std::to_string(c.line) + ": "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing was imported"), std::string::npos) << result.err;
        EXPECT_EQ(dumpStore(temp.path()), before);
    }
}

TEST(ZefrunRegLimits, TheStoreKeepsTheDepthLimitForEveryCommand) {
    TempStore temp;
    std::string path = "HKCU";
    // Runs to kMaxKeyDepth inclusive, which makes 513 levels below HKCU.
    for (size_t i = 0; i <= kMaxKeyDepth; ++i)
        path += "\\k";
    const RegToolResult result = runRegTool({"add", QString::fromStdString(path)});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("keys go at most 512 levels deep"), std::string::npos) << result.err;
    // Even the first of the 513 keys is absent: the command is refused before it leaves part of
    // the path behind.
    EXPECT_FALSE(RegistryStore::Open(RegistryFilePath())->FindKey(RegistryStore::kRoot, {"k"}));
}

TEST(ZefrunRegLimits, AnErrorAboutANameWithAZeroByteIsShownWholeAndEscaped) {
    // The "s" suffix on the literals keeps the text after the zero byte; a plain literal would end
    // there when made into a std::string.
    struct Case {
        std::string line;
        std::string shown;
    } const cases[] = {
        {"[HKEY_CURRENT_USER\\Nu\0ll]\n"s,
         "Invalid key name 'Nu\\x00ll': a key name is 1 to 255 printable characters without a backslash"},
        {"[HKEY_CURRENT_USER\\x]\n\"Nu\0ll\"=\"v\"\n"s,
         "Invalid value name 'Nu\\x00ll'; nothing was imported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TempStore temp;
        const RegToolResult result = runRegTool({"import", "-"}, QByteArray::fromStdString(kHeader + c.line));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
        // The zero has to appear as the four characters \x00; a raw one would end the message
        // early for anything that reads it as a C string.
        EXPECT_EQ(result.err.find('\0'), std::string::npos);
    }
}

} // namespace
