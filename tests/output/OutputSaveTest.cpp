// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the output pane from the real window (File, "Save Output...", Ctrl+S) through the
// scripted file chooser: the proposed name, the bytes written, a cancelled chooser, the
// errors that leave an existing file whole; and Ctrl+A, Ctrl+C copying without codes.
#include "app/OutputSave.h"
#include "../commands/CommandsFixture.h"
#include "form/FormHarness.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// As received: colour codes, a Windows-1252 "é" and "€", a tab, a stray bell.
const char* const kReceived[] = {
    "200- \x1b[1;37;44m| User  | Group |\x1b[0m",
    "200- | caf\xe9  | \x80uro  |\x07",
    "200-\tend",
    "200 Command Successful.",
};
// What the received bytes look like as saved UTF-8. The colour codes and the bell are gone, the
// byte e9 has become c3 a9, and 80 has become e2 82 ac. The tab after the 4 columns of "200-" is 4
// blanks, which puts "end" at column 8. Every line ends with a line feed, the last one too.
const char* const kShown = "200- | User  | Group |\n"
                           "200- | caf\xc3\xa9  | \xe2\x82\xacuro  |\n"
                           "200-    end\n"
                           "200 Command Successful.\n";

// Each test gets a new window already holding the received lines and an empty folder of its own.
class OutputSave : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* line : kReceived)
            h->Memo->appendBytes(line);
        pumpEvents();
    }

    // Ctrl+S as the user presses it, wherever the focus is in the window.
    void pressCtrlS() {
        // The key goes to whatever widget then has the focus, so the wait is needed: without it
        // the press could land before the focus has moved.
        h->Memo->setFocus();
        ASSERT_TRUE(waitUntil([&] { return h->Memo->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    }

    // The marker keeps a file that cannot be opened apart from one that is empty.
    QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    FormHarness h;
    QTemporaryDir folder;
};

// Lowers the largest file this process may write, as a full disk would stop a write.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. A process without privileges could not raise a lowered hard
    // limit again, and the destructor has to restore the old one.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error the program can handle.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // The limit holds for the whole process, test output to a file included, so an object of this
    // class should live no longer than the write it is meant to stop.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

TEST(OutputFileName, SiteAndTimeMakeTheName) {
    // Every part of the time has a single digit, so the expected 080509 also shows the padding
    // with zeros.
    const QDateTime when(QDate(2026, 12, 3), QTime(8, 5, 9));
    const struct {
        const char* site;
        const char* name;
    } cases[] = {
        {"Main Site", "zefrun-Main Site-20261203-080509.txt"},
        {"a/b\\c:d*e?f\"g<h>i|j", "zefrun-a_b_c_d_e_f_g_h_i_j-20261203-080509.txt"},
        {"  ", "zefrun-20261203-080509.txt"},
        {"", "zefrun-20261203-080509.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultOutputFileName(c.site, when), c.name) << c.site;
}

TEST_F(OutputSave, CtrlSProposesANameInTheHomeFolderAndWritesTheShownText) {
    h->SiteName->setEditText("Main Site");
    const QString path = folder.filePath("out.txt");
    // Queued before the key press, because the chooser is asked for while the press is being
    // handled.
    h.dialogs().answerSaveFile(path);
    pressCtrlS();
    ASSERT_EQ(h.dialogs().shown().size(), 1u);
    const ShownDialog& chooser = h.dialogs().shown()[0];
    EXPECT_EQ(chooser.kind, ShownDialog::SaveFile);
    EXPECT_EQ(chooser.title, "Save Output");
    // The proposal is checked apart from the answer: it points to the home folder although the
    // scripted path lies in the temporary one.
    EXPECT_EQ(QFileInfo(chooser.text).absolutePath(), QDir::homePath());
    // The name is made from the real clock here, so only its pattern can be tested: 8 digits for
    // the date and 6 for the time.
    EXPECT_TRUE(QRegularExpression("^zefrun-Main Site-\\d{8}-\\d{6}\\.txt$")
                    .match(QFileInfo(chooser.text).fileName())
                    .hasMatch())
        << chooser.text.toStdString();
    EXPECT_TRUE(chooser.filter.contains("*.txt"));
    EXPECT_EQ(contentOf(path), QByteArray(kShown));
    EXPECT_TRUE(h.dialogs().errors().isEmpty());
    // Saving strips the codes from the file's text alone.
    EXPECT_EQ(h->Memo->line(0), QString::fromLatin1(kReceived[0])) << "the pane keeps the codes";
}

TEST_F(OutputSave, TheFileMenuOffersItAboveExitAndACancelWritesNothing) {
    const QList<QAction*> items = h->File1->actions();
    // Fatal on a mismatch, since the checks below index up to 6.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0], h->SaveOutput1);
    EXPECT_EQ(items[0]->text(), "Save Output...");
    EXPECT_EQ(items[1], h->ProtectPasswords1);
    EXPECT_EQ(items[2], h->UnlockPasswords1);
    EXPECT_EQ(items[2]->text(), "Unlock Saved Passwords...");
    EXPECT_EQ(items[3], h->KeepSessionLogs1);
    EXPECT_EQ(items[4], h->DesktopNotices1);
    EXPECT_TRUE(items[5]->isSeparator());
    EXPECT_EQ(items[6], h->Exit1);

    // A null name is what the real chooser gives when it is cancelled.
    h.dialogs().answerSaveFile(QString());
    h->SaveOutput1->trigger();
    EXPECT_EQ(h.dialogs().shown().size(), 1u);
    EXPECT_TRUE(h.dialogs().errors().isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(OutputSave, AFailedWriteNamesTheFileAndLeavesTheOldOneWhole) {
    // Each line has 58 characters and a line break, so about 118000 bytes are to be written. That
    // is well past the 16384 byte limit below, and the write stops part of the way through.
    for (int i = 0; i < 2000; ++i)
        h->Memo->append(QString("200- %1 line of a long reply, sixty characters or so..").arg(i, 6));
    // A plain file whose path is then used as a folder, so no file can be created below it.
    QFile notAFolder(folder.filePath("plain"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QString existing = folder.filePath("kept.txt");
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old log\n");
    old.close();

    const struct {
        const char* name;
        QString path;
        bool full; // the write stops as on a full disk
    } cases[] = {
        {"folder that is a file", folder.filePath("plain/out.txt"), false},
        {"disk full over an existing file", existing, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before has shown, so that the count of one error is this case's own.
        h.dialogs().clear();
        h.dialogs().answerSaveFile(c.path);
        {
            // Stays empty for the case without a full disk. The block ends right after the save,
            // so the limit is lifted before anything else is written.
            std::optional<FileSizeLimit> limit;
            if (c.full) limit.emplace(16 * 1024);
            pressCtrlS();
        }
        ASSERT_EQ(h.dialogs().errors().size(), 1);
        EXPECT_TRUE(h.dialogs().errors()[0].contains(QDir::toNativeSeparators(c.path)))
            << h.dialogs().errors()[0].toStdString();
    }
    // Checked after both cases: the failed save over this file must not have shortened or replaced
    // it.
    EXPECT_EQ(contentOf(existing), "the old log\n");
    // Lists every visible file in name order, so a leftover of the interrupted write would show up
    // as an extra entry.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"kept.txt", "plain"}))
        << "no temporary file is left behind";
}

TEST_F(OutputSave, CtrlACtrlCCopyTheShownTextWithoutCodes) {
    h->PageControl1->setCurrentWidget(h->TabSheet2);
    h->Memo->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->Memo->hasFocus(); }));
    QTest::keyClick(h->Memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(h->Memo, Qt::Key_C, Qt::ControlModifier);
    QString expected = QString::fromUtf8(kShown);
    // The copied text has line breaks between lines only, whereas the saved file also ends with
    // one.
    expected.chop(1); // no line break after the last line
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(CommandsTest, SavedOutputKeepsTheAddUserPasswordMasked) {
    server.on("SITE ADDUSER", {"200- User bob added.\r\n200 Command Successful.\r\n"});
    logIn();
    auto& script = h.dialogs();
    // The answers are used up in the order the command asks: user, password, address.
    for (const char* answer : {"bob", "s3cr3t", "*@127.0.0.1"})
        script.answerInput(answer);
    click(1, "Add User");
    QTemporaryDir folder;
    const QString path = folder.filePath("log.txt");
    script.answerSaveFile(path);
    h->SaveOutput1->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // The line breaks on both sides make this match the whole line, so nothing may stand before or
    // after the masked command.
    EXPECT_TRUE(saved.contains("\nSITE ADDUSER bob ****** *@127.0.0.1\n")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("s3cr3t"));
    // The server's replies arrive with CR LF; the file holds bare line feeds.
    EXPECT_FALSE(saved.contains('\r'));
}
