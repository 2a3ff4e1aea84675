// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegToolRun.h"
#include "StoreDump.h"
#include "TempStore.h"
#include "TerminalRun.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// Both ends are included. The counter is an int because an unsigned char could never pass 255, and
// the loop up to 255 would not end.
std::string everyByte(int from, int to) {
    std::string bytes;
    for (int b = from; b <= to; ++b)
        bytes.push_back(char(b));
    return bytes;
}

// Stores the bytes exactly as given, under any type number. No terminating zero is added, so
// callers write it themselves as \0 with the s suffix, which lets them also store text without one
// or a DWORD of the wrong length.
void put(const std::string& key, const std::string& name, uint32_t type, const std::string& data) {
    auto store = RegistryStore::Open(RegistryFilePath());
    store->SetValue(store->CreateKey(RegistryStore::kRoot, SplitKeyPath(key)), name, type, data);
}

// A store holding every kind of value and name the format has to carry.
void fillStore() {
    const std::string sites = "Kolvenbra\\SiTES\\";
    put(sites + "Caf\xe9 [main]", "HostName", REG_SZ, "site-host\0"s);
    // Mixes a zero byte, a line break, a quote, a backslash and the bytes that Windows-1252 leaves
    // undefined (81, 8d, 8f, 90, 9d), each of which a text format can easily lose.
    put(sites + "Caf\xe9 [main]", "PassWord", REG_SZ, "\x10\0\xff\x81\r\n\x8d\x8f\x90\x9d\"\\\0"s);
    put(sites + "Caf\xe9 [main]", "Port", REG_SZ, "2121\0"s);
    put(sites + "zeta", "", REG_SZ, "default \"quoted\" C:\\path\\\0"s);
    // The range takes in the quote and the backslash, the two characters that a quoted value has
    // to escape.
    put(sites + "Alpha", "high", REG_SZ, everyByte(0x20, 0xff) + '\0');
    // The zero in the middle is data. A reader that stops at the first zero would bring back only
    // "a".
    put(sites + "Alpha", "zeros", REG_SZ, "a\0b\0"s);
    // Three bytes and no zero. The import must not add the terminator that a quoted value implies.
    put(sites + "Alpha", "no terminating zero", REG_SZ, "raw");
    put(sites + "Alpha", "no bytes", REG_SZ, "");
    put(sites + "Alpha", "n\xe4me \"with\" \\ and \x81", REG_SZ, "x\0"s);
    put("Kolvenbra\\Types", "expand", REG_EXPAND_SZ, "%HOME%\\\x81\xe9\0"s);
    put("Kolvenbra\\Types", "binary", REG_BINARY, everyByte(0, 255));
    put("Kolvenbra\\Types", "empty binary", REG_BINARY, "");
    // The bytes are little-endian, so this is the number 0x12345678.
    put("Kolvenbra\\Types", "dword", REG_DWORD, "\x78\x56\x34\x12"s);
    // Two bytes cannot be told from a full DWORD in the dword: form, which would bring back four.
    put("Kolvenbra\\Types", "short dword", REG_DWORD, "\x01\x02"s);
    put("Kolvenbra\\Types", "multi", REG_MULTI_SZ, "one\0tw\xf6\0\0"s);
    put("Kolvenbra\\Types", "none", REG_NONE, "");
    put("Kolvenbra\\Types", "qword", 11, "\x01\0\0\0\0\0\0\x80"s);
    // A type number without a name must survive the trip as well.
    put("Kolvenbra\\Types", "odd type", 0x12345, "\xfe"s);
    // Creates "Empty" only as a step on the way, so the store also has a key without values of its
    // own.
    put("Kolvenbra\\Types\\Empty\\Deeper", "v", REG_SZ, "\0"s);
    put("Kolvenbra\\Types\\Empty\\Deeper\\Leaf", "", REG_DWORD, "\0\0\0\0"s);
}

// Returns the path even when writing failed. ADD_FAILURE records the failure without stopping the
// test, and a short write counts as a failure too.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

TEST(ZefrunRegTransfer, ExportThenImportGivesTheSameStoreByteForByte) {
    TempStore source;
    fillStore();
    const RegToolResult exported = runRegTool({"export", "-"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;

    // From here on the tool works on this second store, while the first one stays on disk for the
    // comparison.
    TempStore copy;
    const RegToolResult imported = runRegTool({"import", "-"}, QByteArray::fromStdString(exported.out));
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(dumpStore(copy.path()), dumpStore(source.path()));
    // Exporting the copy must give the very same file, so the order of keys and values is kept
    // along with their content.
    EXPECT_EQ(runRegTool({"export", "-"}).out, exported.out);
}

TEST(ZefrunRegTransfer, ExportWritesTheEditorsFormat) {
    TempStore temp;
    put("Kolvenbra\\SiTES\\s", "HostName", REG_SZ, "h\xe9\0"s);
    // Little-endian bytes 15 00 00 00 are the number 0x15, written as dword:00000015.
    put("Kolvenbra\\SiTES\\s", "Port", REG_DWORD, "\x15\0\0\0"s);
    // The zero inside rules out the quoted form, so the value is written as hex(1) in UTF-16LE
    // units: 61,00 then 00,00 then 81,00 and the terminator 00,00.
    put("Kolvenbra\\SiTES\\s", "PassWord", REG_SZ, "a\0\x81\0"s);
    put("Kolvenbra\\SiTES\\s", "", REG_EXPAND_SZ, "%A%\0"s);
    // Forty bytes show where lines wrap. The name takes up room on the first line, which holds 14
    // bytes; the next holds 25 and the last the remaining 1.
    put("Kolvenbra\\SiTES\\s", "Long name of thirty characters", REG_BINARY, std::string(40, '\xab'));
    // Two bytes are fewer than a type 11 number needs, and the export writes them as they are
    // instead of padding them.
    put("Kolvenbra\\SiTES\\s\\sub", "q", 11, "\x01\x02"s);
    // Lies beside the exported key and must not appear in the file.
    put("Kolvenbra\\Other", "x", REG_SZ, "y\0"s);
    const RegToolResult result = runRegTool({"export", "HKCU\\Kolvenbra\\SiTES", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Checked on the raw bytes, because exportedText strips the mark.
    EXPECT_TRUE(result.out.starts_with("\xFF\xFEW\0i\0"s)) << "UTF-16LE after its byte order mark";
    // Values stand in the order they were put, not sorted. SiTES has no values but still gets its
    // own header line, and the stored byte e9 appears here as the UTF-8 pair c3 a9 because
    // exportedText converts the file.
    EXPECT_EQ(exportedText(result.out),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Kolvenbra\\SiTES]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\s]\n"
              "\"HostName\"=\"h\xc3\xa9\"\n"
              "\"Port\"=dword:00000015\n"
              "\"PassWord\"=hex(1):61,00,00,00,81,00,00,00\n"
              "@=hex(2):25,00,41,00,25,00,00,00\n"
              "\"Long name of thirty characters\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\n"
              "  ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\n"
              "  ab\n"
              "\n"
              "[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\s\\sub]\n"
              "\"q\"=hex(b):01,02\n"
              "\n");
}

TEST(ZefrunRegTransfer, ExportToAFileIsForItsOwnerOnly) {
    TempStore temp;
    put("Kolvenbra\\SiTES\\s", "PassWord", REG_SZ, "secret\0"s);
    const QString file = temp.dir() + "/backup.reg";
    ASSERT_EQ(runRegTool({"export", "HKCU\\Kolvenbra", file}).exitCode, 0);
    // Qt reports the rights of a file's owner twice when the caller is that owner, as Owner and as
    // User. With no Group or Other flag the mode is 0600.
    EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    // With the key gone, the password read at the end can only have come from the file.
    ASSERT_EQ(runRegTool({"delete", "HKCU\\Kolvenbra"}).exitCode, 0);
    ASSERT_EQ(runRegTool({"import", file}).exitCode, 0);
    EXPECT_EQ(TRegIniFile("Kolvenbra\\SiTES").ReadString("s", "PassWord", ""), "secret");
}

// The same changes as a Windows 5.00 file, in each encoding it may come in.
const char kChanges[] = "Windows Registry Editor Version 5.00\n"
                        "\n"
                        "; saved sites from the office machine\n"
                        "[-HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\Old]\n"
                        "[-HKEY_CURRENT_USER\\Kolvenbra\\NeverThere]\n"
                        "\n"
                        "[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\Caf\xc3\xa9]\n"
                        "\"HostName\"=\"caf\xc3\xa9-host\"\n"
                        "\"Stale\"=-\n"
                        "\"Missing\"=-\n"
                        "\"PassWord\"=hex(1):41,00,ac,20,00,00,\\\n"
                        "  0a,00,00,00\n"
                        "@=\"default \\\"one\\\" \\\\\"\n"
                        "\"Port\" = dword:851\n"
                        "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n"
                        "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
                        "\"Blob\"=HEX:00, FF ,7f,\n"
                        "\"Q\"=hex(b):01,02,03,04,05,06,07,08\n";

// The store after kChanges. Text is held in Windows-1252, so the UTF-16 units 0041 20ac 0000 000a
// 0000 of PassWord become 41 80 00 0a 00. The digits after dword: are hexadecimal, so 851 is 0x851
// and is stored as 51 08 00 00. The deletions leave no trace here, and those of a key and a value
// that never existed are no error.
const char kResult[] = "[]\n[Kolvenbra]\n[Kolvenbra\\SiTES]\n"
                       "[Kolvenbra\\SiTES\\Caf\xe9]\n"
                       "  HostName type 1 = 636166e92d686f737400\n"
                       "  PassWord type 1 = 4180000a00\n" // "A€", a zero and a line feed as Windows-1252
                       "  @ type 1 = 64656661756c7420226f6e6522205c00\n"
                       "  Port type 4 = 51080000\n"
                       "  Path type 2 = 25484f4d452500\n"
                       "  List type 7 = 6100620000\n"
                       "  Blob type 3 = 00ff7f\n"
                       "  Q type 11 = 0102030405060708\n";

// Writes the low byte of each unit first, so the result is little-endian on any host.
QByteArray utf16WithBom(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xff\xfe");
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

TEST(ZefrunRegTransfer, ImportsWindowsFilesInEachEncoding) {
    const QByteArray utf8(kChanges);
    QByteArray crlf = utf8;
    crlf.replace("\n", "\r\n");
    // All three hold the same text, so one expected dump serves for each.
    const std::pair<const char*, QByteArray> files[] = {
        {"UTF-8", utf8},
        {"UTF-8 with a byte order mark", "\xef\xbb\xbf" + utf8},
        {"UTF-16LE with CR LF", utf16WithBom(crlf)},
    };
    for (const auto& [encoding, bytes] : files) {
        SCOPED_TRACE(encoding);
        TempStore temp;
        // The value sits in a subkey, so deleting "Old" has to take the whole tree below it.
        put("Kolvenbra\\SiTES\\Old\\Deep", "x", REG_SZ, "1\0"s);
        // The key exists with other letter case, É (c9) where the file has é (e9). The import must
        // find it, ignoring case beyond ASCII too, and delete "Stale" from it.
        put("Kolvenbra\\SiTES\\caf\xc9", "Stale", REG_SZ, "1\0"s);
        const RegToolResult result = runRegTool({"import", writeFile(temp.dir(), "sites.reg", bytes)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The key keeps the spelling it had; every value's text went through Windows-1252.
        std::string expected = kResult;
        // The first match is the key's header line; the values are in hexadecimal and cannot
        // match. Both spellings are four bytes long.
        expected.replace(expected.find("Caf\xe9"), 4, "caf\xc9");
        EXPECT_EQ(dumpStore(temp.path()), expected);
    }
}

TEST(ZefrunRegTransfer, ImportsRegedit4FilesAsWindows1252) {
    TempStore temp;
    // In this older format hex(2) and hex(7) hold one byte for each character, not UTF-16 units:
    // 25,48,4f is "%HO". The byte 81, undefined in Windows-1252, must still come through
    // unchanged.
    const QByteArray file = "REGEDIT4\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\Caf\xe9]\r\n"
                            "\"HostName\"=\"\x80\x81\xff\"\r\n"
                            "\"Path\"=hex(2):25,48,4f,4d,45,25,00\r\n"
                            "\"List\"=hex(7):61,00,e9,00,00\r\n"
                            "\"Port\"=dword:00000015\r\n";
    const RegToolResult result = runRegTool({"import", "-"}, file);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(dumpStore(temp.path()), "[]\n[Kolvenbra]\n[Kolvenbra\\SiTES]\n[Kolvenbra\\SiTES\\Caf\xe9]\n"
                                      "  HostName type 1 = 8081ff00\n"
                                      "  Path type 2 = 25484f4d452500\n"
                                      "  List type 7 = 6100e90000\n"
                                      "  Port type 4 = 15000000\n");
}

TEST(ZefrunRegTransfer, AFileWithAnErrorChangesNothingAndNamesTheLine) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Kolvenbra\\New]\n"
                               "\"Good\"=\"written first\"\n[-HKEY_CURRENT_USER\\Kolvenbra\\SiTES]\n";
    struct Case {
        std::string file;
        int line;
    } cases[] = {
        {"REGEDIT5\n", 1},
        {"\n\n[HKEY_CURRENT_USER\\x]\n", 1},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=hex:0g\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=hex:100\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=dword:123456789\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=\"a\\nb\"\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=\"open\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=\"a\" trailing\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=qword:1\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\nbad=\"x\"\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=\"\xc5\x82\"\n", 7}, // ł is not in Windows-1252
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=hex(1):41,00,42\n", 7},
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=hex(1):42,01\n", 7}, // U+0142 again
        {header + "[HKEY_CURRENT_USER\\x]\n\"bad\"=hex:01,\\\n  02,zz\n\"after\"=\"x\"\n", 7},
        {header + "[HKEY_LOCAL_MACHINE\\Software]\n", 6},
        {header + "[Kolvenbra]\n", 6},
        {header + "[HKEY_CURRENT_USER\\x\n", 6},
        {header + "[-HKEY_CURRENT_USER]\n", 6},
        {header + "[HKEY_CURRENT_USER\\x]\n\"ok\"=\"\xff\xfe\"\n", 7}, // not UTF-8
        {header + "\"after deletion\"=\"x\"\n", 6},
        {"Windows Registry Editor Version 5.00\n\"no key yet\"=\"x\"\n", 2},
        {header + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n", 6}, // refused by the store
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempStore temp;
        // The header deletes this site's parent key, so the site survives only if nothing was
        // applied.
        put("Kolvenbra\\SiTES\\site", "HostName", REG_SZ, "h\0"s);
        const std::string before = dumpStore(temp.path());
        const RegToolResult result = runRegTool({"import", "-"}, QByteArray::fromStdString(c.file));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("line " + std::to_string(c.line) + ":"), std::string::npos) << result.err;
        EXPECT_EQ(dumpStore(temp.path()), before);
    }
}

// An export held up by a reader that does not read (a pager, a slow pipe) holds no write
// lock: another program saves meanwhile without waiting, and the export goes on with the
// store as it was when it began.
TEST(ZefrunRegTransfer, AnExportThatWaitsForItsReaderLetsOthersWrite) {
    TempStore temp;
    // Far more than a pipe holds, so the export waits in the middle of writing it.
    put("Kolvenbra\\Big", "data", REG_BINARY, std::string(1 << 20, '\x5a'));
    int out[2];
    // With O_CLOEXEC no child inherits the pipe's ends by accident. The exporter gets the write
    // end only as its standard output.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made on descriptor 1 does not carry the close-on-exec flag, so it stays open in the
    // exporter.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(ZEFRUN_REG_BINARY), const_cast<char*>("export"), const_cast<char*>("-"),
                    nullptr};
    pid_t exporter = 0;
    ASSERT_EQ(::posix_spawn(&exporter, ZEFRUN_REG_BINARY, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The first piece is there: the export has begun and holds its snapshot.
    char first[4096];
    // Blocks until the exporter has written something, which makes the order certain without any
    // sleep.
    const ssize_t begun = ::read(out[0], first, sizeof first);
    ASSERT_GT(begun, 0);

    // Runs to its end while the exporter is stuck on the full pipe. If the export held a write
    // lock, this would have to wait or fail.
    const RegToolResult added = runRegTool({"add", "HKCU\\Kolvenbra\\Meanwhile"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.err, "");

    std::string text(first, size_t(begun));
    char piece[65536];
    // Reading ends with 0 once no write end is open: the parent closed its own after the spawn,
    // and the exporter's goes when it exits.
    for (ssize_t got; (got = ::read(out[0], piece, sizeof piece)) > 0;)
        text.append(piece, size_t(got));
    ::close(out[0]);
    int status = 0;
    // Only after the pipe is drained; waiting earlier would hang, as the exporter cannot exit
    // while its output is blocked.
    ASSERT_EQ(::waitpid(exporter, &status, 0), exporter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Converted only when complete, since a read may end in the middle of a two-byte unit.
    text = exportedText(text);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Kolvenbra\\Big]"), std::string::npos);
    // The key added meanwhile is absent because the export goes on from its snapshot.
    EXPECT_EQ(text.find("Meanwhile"), std::string::npos);
    // The last data byte and the closing blank line show that the export was not cut short.
    EXPECT_TRUE(text.ends_with(",5a\n\n")) << text.substr(text.size() - 20);
}

} // namespace

TEST(ZefrunRegTransfer, ExportToATerminalIsRefusedInOneLine) {
    TempStore temp;
    // Holds escape sequences that a terminal would obey: one sets the window title, the other
    // hides the text after it.
    put("Kolvenbra\\SiTES\\s", "HostName", REG_SZ, "\x1b]0;owned\x07\x1b[8m\0"s);
    put("Kolvenbra\\SiTES\\s", "PassWord", REG_SZ, "\x9b\x1b"s);
    for (const QStringList& args :
         {QStringList{"export", "-"}, QStringList{"export", "HKCU\\Kolvenbra\\SiTES", "-"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TerminalResult result = runOnTerminal(ZEFRUN_REG_BINARY, args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.bytes.find('\x1b'), std::string::npos) << result.bytes;
        // The whole output is compared, so no stored value can have slipped out before the
        // refusal. The line ends in CR LF because the terminal turns a line feed into both.
        EXPECT_EQ(
            result.bytes,
            "zefrun-reg: export writes the values as stored, not to a terminal: name a file, or pipe it on "
            "(zefrun-reg export KEY - | less)\r\n");
    }
    // Piped, the values go as they are.
    const RegToolResult piped = runRegTool({"export", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    // Piping is not filtered: the same escape bytes that are kept from a terminal must be in the
    // file, or a backup would lose data.
    EXPECT_NE(exportedText(piped.out).find("\x1b]0;owned"), std::string::npos);
}
