// SPDX-License-Identifier: GPL-3.0-or-later
// The built program on an X server of the test's own, driven from the keyboard with
// xdotool: View, "Show Times" chosen, a login and a command, File, "Save Output..." in
// Qt's own file dialog; the saved lines carry their times, and after a restart they still
// do, while the window's settings hold only what they held before.
#include "../app/RunningProgram.h"
#include "../app/ScriptedSite.h"
#include "../app/VirtualDisplay.h"
#include "../app/X11Tools.h"
#include "ScriptedFtpServer.h"
#include "StateHome.h"
#include "TempStore.h"
#include "WaitUntil.h"
#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const int kBoundMs = 30000;
const char* const kWindowTitle = "^Zefrun v2.0 by Kolvenbra$";
using xtools::typeKeys;

class ShowTimesProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
        SaveScriptedSite("A", server);
    }

    // Logs into site A, sends SITE WHO, saves the output to path; the saved lines.
    QStringList loginCommandAndSave(const QString& path) {
        const int before = int(server.received().size());
        typeKeys(x11.name(), {"key", "alt+n"});
        typeKeys(x11.name(), {"type", "A"});
        typeKeys(x11.name(), {"key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
        EXPECT_TRUE(waitUntil(
            [&] { return int(server.received().size()) > before && server.hasReceived("PASS "); }, kBoundMs));
        // Logged in, the command line has the focus.
        typeKeys(x11.name(), {"type", "WHO"});
        typeKeys(x11.name(), {"key", "Return"});
        EXPECT_TRUE(waitUntil(
            [&] {
                return std::count(server.received().begin(), server.received().end(), "SITE WHO") ==
                       (before == 0 ? 1 : 2);
            },
            kBoundMs));
        typeKeys(x11.name(), {"key", "ctrl+s"});
        EXPECT_FALSE(xtools::shownWindow(x11.name(), "^Save Output$").isEmpty()) << "no file dialog";
        // Qt's dialog opens with the proposed name selected in its file name field.
        typeKeys(x11.name(), {"key", "ctrl+a"});
        typeKeys(x11.name(), {"type", path});
        typeKeys(x11.name(), {"key", "Return"});
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(path).size() > 0; }, kBoundMs));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    VirtualDisplay x11;
    TempStore store;
    StateHome home;
    ScriptedFtpServer server;
    QTemporaryDir folder;
};

void expectTimed(const QStringList& lines) {
    static const QRegularExpression timed("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$");
    ASSERT_GE(lines.size(), 8) << lines.join('\n').toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(timed.match(line).hasMatch()) << line.toStdString();
    // The echo of the command, after its time.
    EXPECT_EQ(lines.filter(QRegularExpression("^\\S+ SITE WHO$")).size(), 1)
        << lines.join('\n').toStdString();
}

} // namespace

TEST_F(ShowTimesProgram, TheSavedOutputHoldsTheTimesAndTheChoiceOutlivesARestart) {
    {
        RunningProgram program("xcb", x11.name());
        ASSERT_TRUE(program.process.waitForStarted(kBoundMs));
        ASSERT_FALSE(xtools::shownWindow(x11.name(), kWindowTitle).isEmpty());
        // View has the one item: Down reaches it, Return chooses it.
        typeKeys(x11.name(), {"key", "alt+v"});
        typeKeys(x11.name(), {"key", "Down", "Return"});
        ASSERT_TRUE(waitUntil([] {
            return TRegIniFile(StoreLayout::kProgramKey)
                       .ReadString(StoreLayout::kOptionsKey, StoreLayout::kShowTimesValue, "") == "1";
        }));
        expectTimed(loginCommandAndSave(folder.filePath("first.txt")));
        ASSERT_TRUE(program.closeWithin(kBoundMs));
    }
    // The window's settings keep to the entries of their components; nothing of the times.
    const std::vector<std::string> settings = TRegIniFile("Kolvenbra\\Settings").ReadSectionNames("TfrmMain");
    ASSERT_FALSE(settings.empty());
    static const QRegularExpression part("^(frmMain|OutLookBar|CommandText|Memo)\\.");
    for (const std::string& name : settings)
        EXPECT_TRUE(part.match(QString::fromStdString(name)).hasMatch()) << name;
    {
        RunningProgram program("xcb", x11.name());
        ASSERT_TRUE(program.process.waitForStarted(kBoundMs));
        ASSERT_FALSE(xtools::shownWindow(x11.name(), kWindowTitle).isEmpty());
        expectTimed(loginCommandAndSave(folder.filePath("second.txt")));
        ASSERT_TRUE(program.closeWithin(kBoundMs));
    }
}
