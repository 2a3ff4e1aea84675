// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/IniFile.h"
#include "TempStore.h"
#include "platform/system/Exception.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// The file is flushed and closed when f goes out of scope, so a reader opened after this call sees
// the whole text.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(IniFile, ReadsSectionsOfAWindowsFile) {
    TempStore temp;
    writeFile(temp.dir() + "/app.ini", "; settings\r\n"
                                       "[First]\r\n"
                                       "a=1\r\n"
                                       "  b = 'quoted' \r\n"
                                       "c=\"double\"\r\n"
                                       "d='one side\r\n"
                                       "no equals sign\r\n"
                                       "[Second]\r\n"
                                       "x=2\r\n"
                                       "[first]\r\n"
                                       "e=''kept''\r\n");
    const TIniFile ini("app.ini");
    EXPECT_EQ(ini.FileName(), (temp.dir() + "/app.ini").toStdString()) << "a bare name lies by the store";
    // Section names match in any letter case, and the two parts [First] and [first] are read as
    // one, in file order. One matching pair of quotes is taken off, so ''kept'' becomes 'kept',
    // while a quote on one side only stays. The line without an equals sign is dropped.
    EXPECT_EQ(ini.ReadSectionValues("FIRST"),
              (Lines{"a=1", "b=quoted", "c=double", "d='one side", "e='kept'"}));
    // ReadSectionData gives the values alone: "x=2" comes back as "2".
    EXPECT_EQ(ini.ReadSectionData("second"), Lines{"2"});
    EXPECT_TRUE(ini.ReadSectionValues("Third").empty());
}

TEST(IniFile, WritesReplaceInPlaceAndEraseWholeSections) {
    TempStore temp;
    TIniFile ini("app.ini");
    ini.WriteString("One", "a", "1");
    ini.WriteString("Two", "b", "2");
    // Differs from the first write only in letter case, so it replaces that value. The entry keeps
    // its first spelling "a" and its place ahead of "c".
    ini.WriteString("one", "A", "changed");
    ini.WriteString("One", "c", "3");
    ini.UpdateFile();
    // A second object reads the file from disk, so the check covers what UpdateFile wrote and not
    // what the first object still holds.
    TIniFile again("app.ini");
    EXPECT_EQ(again.ReadSectionValues("One"), (Lines{"a=changed", "c=3"}));
    again.EraseSection("ONE");
    again.UpdateFile();
    EXPECT_TRUE(TIniFile("app.ini").ReadSectionValues("One").empty());
    EXPECT_EQ(TIniFile("app.ini").ReadSectionValues("Two"), Lines{"b=2"});
}

TEST(IniFile, AFileThatCannotBeWrittenIsAnError) {
    TempStore temp;
    writeFile(temp.dir() + "/blocker", "a file where a folder should be");
    // "blocker" is a file, so no folder of that name can be made for app.ini. WriteString doesn't
    // fail; the error is expected from UpdateFile.
    TIniFile ini("blocker/app.ini");
    ini.WriteString("S", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + ini.FileName());
    }
}
