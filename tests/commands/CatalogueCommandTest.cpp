// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the bar against the scripted server: the prompts it shows, the line
// the server receives, the not-connected guard, the credit conversion and the masking.
#include "BarCommands.h"
#include "CommandsFixture.h"
#include "platform/outlookbar/AutoOutLookCustomizeDialog.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

// These tests drive the real window: they queue answers for the input boxes, click an item of the
// bar, then compare the recorded dialogs with the lines the server got. BarCommands is the table
// of expected captions, prompts and lines, and a second table here adds unusual answers. Answers
// must be queued before the click, because the click runs the prompts. A test that sends commands
// logs in first, and takeSent then hands over only the SITE lines since its last call.
TEST_F(CommandsTest, EveryCommandShowsItsPromptsAndSendsItsLine) {
    // "Change Settings" reaches the bar only when the operator puts it there.
    bar()->group(kAllCommands)->addItem(h->AutoOutLookBarStore1->findStoredItem("itmChangeSettings"));
    logIn();
    auto& script = h.dialogs();
    for (const auto& c : BarCommands()) {
        if (!c.line) continue;
        SCOPED_TRACE(c.caption);
        script.clear();
        for (const char* answer : c.answers)
            script.answerInput(answer);
        click(kAllCommands, c.caption);
        ASSERT_EQ(script.shown().size(), c.prompts.size());
        for (size_t i = 0; i < c.prompts.size(); ++i) {
            EXPECT_EQ(script.shown()[i].kind, ShownDialog::Input);
            EXPECT_EQ(script.shown()[i].title, c.title);
            EXPECT_EQ(script.shown()[i].text, c.prompts[i].text);
            EXPECT_EQ(script.shown()[i].masked, c.prompts[i].masked);
        }
        EXPECT_EQ(takeSent(), std::vector<std::string>{c.line});
    }
}

// No login takes place here, so each command must show one message box and ask nothing. The loop
// goes over the items really on the bar, not over the table.
TEST_F(CommandsTest, TheNotConnectedGuardComesBeforeAnyPrompt) {
    bar()->group(kAllCommands)->addItem(h->AutoOutLookBarStore1->findStoredItem("itmChangeSettings"));
    auto& script = h.dialogs();
    const TAutoOutLookGroup* all = bar()->group(kAllCommands);
    int guarded = 0;
    for (int i = 0; i < all->itemCount(); ++i) {
        const QString caption = all->item(i)->Caption();
        // The two session items don't need a connection, so the guard does not apply to them.
        if (caption == "LOGiN" || caption == "LOGOFF") continue;
        SCOPED_TRACE(caption.toStdString());
        script.clear();
        click(kAllCommands, caption);
        ASSERT_EQ(script.shown().size(), 1u); // an input box shown in error would be recorded too
        EXPECT_EQ(script.shown()[0].kind, ShownDialog::Message);
        EXPECT_EQ(script.shown()[0].text, kNotConnected);
        ++guarded;
    }
    // The count ties the bar to the table: an item missing from one of them makes the numbers
    // differ, which the loop alone would not notice.
    EXPECT_EQ(guarded, CountBarCommands([](const BarCommand& c) { return c.line != nullptr; }));
    EXPECT_EQ(server.connections(), 0);
}

namespace {

// One click with unusual answers. The number of answers is also the number of prompts expected,
// and an empty prompts list means that their texts are not compared.
struct EdgeCase {
    const char* name;
    const char* caption;
    std::vector<const char*> answers;
    const char* line;  // nullptr: nothing sent
    const char* error; // the error box's text, nullptr for none
    std::vector<const char*> prompts = {};
};

// Amounts are multiplied by 1024: "10" gives 10240 and "$10", hexadecimal for 16, gives 16384.
// "$FFFFFFFF" is read as a 32-bit pattern, so it is -1 and gives -1024. The product may pass 32
// bits: 2097152 gives 2147483648. A blank is accepted before a number but not after it. An empty
// answer mostly sends nothing and shows no error, yet Add User without addresses is still sent,
// with its trailing blank. Three blanks don't count as empty.
const EdgeCase kEdgeCases[] = {
    {"credits in kilobytes", "Give Credits", {"bob", "10"}, "SITE GIVE bob 10240", nullptr},
    {"leading blank", "Take Credits", {"bob", " 2"}, "SITE TAKE bob 2048", nullptr},
    {"hexadecimal", "Take Credits", {"bob", "$10"}, "SITE TAKE bob 16384", nullptr},
    {"negative", "Take Credits", {"bob", "-3"}, "SITE TAKE bob -3072", nullptr},
    {"32-bit pattern", "Give Credits", {"bob", "$FFFFFFFF"}, "SITE GIVE bob -1024", nullptr},
    {"beyond 32 bits of kilobytes", "Give Credits", {"bob", "2097152"}, "SITE GIVE bob 2147483648", nullptr},
    {"beyond 32 bits, negative", "Take Credits", {"bob", "-2097153"}, "SITE TAKE bob -2147484672", nullptr},
    {"decimal point", "Give Credits", {"bob", "1.5"}, nullptr, "'1.5' is not a valid integer value."},
    {"a word", "Take Credits", {"bob", "ten"}, nullptr, "'ten' is not a valid integer value."},
    {"trailing blank", "Give Credits", {"bob", "10 "}, nullptr, "'10 ' is not a valid integer value."},
    {"empty amount", "Give Credits", {"bob", ""}, nullptr, nullptr},
    {"empty user", "Take Credits", {"", "5"}, nullptr, nullptr, {"From User:", "Take how many MB from "}},
    {"cancelled first prompt",
     "Change Group",
     {"", "staff"},
     nullptr,
     nullptr,
     {"Change group for which user?", "Put  in which group now?"}},
    {"no addresses for a new user", "Add User", {"bob", "pw", ""}, "SITE ADDUSER bob pw ", nullptr},
    {"no password for a new user", "Add User", {"bob", "", "127.0.0.1"}, nullptr, nullptr},
    {"no new value",
     "Change Settings",
     {"bob", "ratio", ""},
     nullptr,
     nullptr,
     {"Change settings for which User?", "Change which setting for bob?", "Change ratio to?"}},
    {"a setting changed", "Change Settings", {"bob", "ratio", "3"}, "SITE CHANGE bob ratio 3", nullptr},
    {"three blanks", "Kick User", {"   "}, "SITE KICK    ", nullptr},
    {"answers untrimmed",
     "Add Group",
     {" stf ", "x"},
     "SITE GRPADD  stf  x",
     nullptr,
     {"Short name of group?", "Description/Longname for  stf :"}},
    {"cancelled only prompt", "Delete User", {""}, nullptr, nullptr},
};

} // namespace

TEST_F(CommandsTest, EdgeCasesOfAnswers) {
    // "Change Settings" reaches the bar only when the operator puts it there.
    bar()->group(kAllCommands)->addItem(h->AutoOutLookBarStore1->findStoredItem("itmChangeSettings"));
    logIn();
    auto& script = h.dialogs();
    for (const auto& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        script.clear();
        for (const char* answer : c.answers)
            script.answerInput(answer);
        click(kAllCommands, c.caption);
        // All prompts are shown even after an empty first answer: Change Group still asks its
        // second question, with a gap where the name would be.
        EXPECT_EQ(script.prompts().size(), qsizetype(c.answers.size()));
        if (!c.prompts.empty()) {
            QStringList expected;
            for (const char* p : c.prompts)
                expected << p;
            EXPECT_EQ(script.prompts(), expected);
        }
        EXPECT_EQ(takeSent(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        // The error list is compared in full, so a case without an error text also proves that no
        // error box came up.
        EXPECT_EQ(script.errors(), c.error ? QStringList{c.error} : QStringList{});
    }
}

// The password has a blank in it, which must reach the server unchanged but must not split the
// masking: its nine characters become nine stars in the memo.
TEST_F(CommandsTest, AddUserEchoesThePasswordAsStarsAndSendsItWhole) {
    server.on("SITE ADDUSER", {"200- User bob added.\r\n200 Command Successful.\r\n"});
    logIn();
    auto& script = h.dialogs();
    for (const char* answer : {"bob", "s3cr3t pw", "127.0.0.1"})
        script.answerInput(answer);
    click(1, "Add User");
    EXPECT_EQ(takeSent(), std::vector<std::string>{"SITE ADDUSER bob s3cr3t pw 127.0.0.1"});
    const QStringList lines = h->Memo->Lines();
    EXPECT_TRUE(lines.contains("SITE ADDUSER bob ********* 127.0.0.1")) << lines.join('\n').toStdString();
    // No other line of the memo may hold the password either, not just the echoed command.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains("s3cr3t")) << line.toStdString();
}

// Groups 0 to 4 are the bar's own, and group 5 holds all commands. An item found in one of the
// first five has to send the same line as the table gives for it.
TEST_F(CommandsTest, AnItemSendsTheSameFromItsOwnGroupAsFromAllCommands) {
    logIn();
    auto& script = h.dialogs();
    int clicked = 0;
    for (int g = 0; g < 5; ++g) {
        for (const auto& c : BarCommands()) {
            // itemOf gives nullptr where the group lacks the caption, so each group is tried only
            // with its own items.
            if (!c.line || !itemOf(g, c.caption)) continue;
            SCOPED_TRACE(c.caption);
            for (const char* answer : c.answers)
                script.answerInput(answer);
            click(g, c.caption);
            EXPECT_EQ(takeSent(), std::vector<std::string>{c.line});
            ++clicked;
        }
    }
    // Without this count the test would pass even if no item was found. It also fails if a command
    // is missing from its group or stands in two.
    EXPECT_EQ(clicked, CountBarCommands([](const BarCommand& c) { return c.line && c.firstStart; }));
}

TEST_F(CommandsTest, TheSessionItemsLogInAndOff) {
    h->FTP->Host = server.host();
    h->FTP->Port = server.port();
    h->FTP->UserID = "admin";
    h->FTP->Password = SecretBytes("secret");
    click(0, "LOGiN");
    // Both conditions are waited for, because the client's state and the server's record are
    // separate signs of the login.
    ASSERT_TRUE(waitUntil([this] { return h->FTP->Connected() && server.hasReceived("PASS secret"); }));
    EXPECT_TRUE(h.dialogs().messages().isEmpty());
    click(0, "LOGOFF");
    ASSERT_TRUE(waitUntil([this] { return !h->FTP->Connected(); }));
    EXPECT_TRUE(server.hasReceived("QUIT"));
    EXPECT_EQ(h->FTP->TimeOut, 3000);
}

// Goes the operator's whole way: the bar's menu, the dialog, adding the item to a group, then
// clicking it there. The other tests add the item directly.
TEST_F(CommandsTest, ChangeSettingsAddedThroughTheCustomiseDialogRunsItsCommand) {
    logIn();
    rightClick(bar()->headerRect(0).center());
    ASSERT_TRUE(h->AutoOutLookPopupMenu1->isVisible());
    QMenu* menu = h->AutoOutLookPopupMenu1;
    QAction* customize = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Customize...") customize = a;
    ASSERT_NE(customize, nullptr);
    // The click lands on the entry's place in the open menu, so the menu itself is tested and not
    // just the action behind it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(customize).center());
    auto* dialog = h->findChild<TAutoOutLookCustomizeDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([dialog] { return dialog->isVisible(); }));

    // Taken before the item is added, so the check below does not depend on how many items the
    // group starts with.
    const int itemsBefore = bar()->group(1)->itemCount();
    dialog->categories()->setCurrentIndex(1);
    const auto found = dialog->shortcuts()->findItems("Change Settings", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dialog->shortcuts()->setCurrentItem(found[0]);
    dialog->groups()->setCurrentIndex(1);
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    dialog->close();

    ASSERT_EQ(bar()->group(1)->itemCount(), itemsBefore + 1);
    for (const char* answer : {"bob", "ratio", "3"})
        h.dialogs().answerInput(answer);
    click(1, "Change Settings");
    EXPECT_EQ(h.dialogs().shown().at(0).title, "Change User Settings");
    EXPECT_EQ(takeSent(), std::vector<std::string>{"SITE CHANGE bob ratio 3"});
}

TEST_F(CommandsTest, TheBarsMenuEndsWithTheWindowsOwnItems) {
    const QStringList own = {"-", "Color...", "Group Font...", "Shortcut Font..."};
    // Turns the open menu into a list of texts, with "-" for a separator and "*" before a checked
    // entry, so that order and state are compared in one go.
    auto entries = [this] {
        QStringList texts;
        for (QAction* a : h->AutoOutLookPopupMenu1->actions())
            texts << (a->isSeparator() ? QString("-") : (a->isChecked() ? "*" : "") + a->text());
        return texts;
    };
    rightClick(bar()->headerRect(1).center());
    EXPECT_EQ(entries(), QStringList({"Large Icons", "*Small Icons", "-", "Add Group", "Remove Group",
                                      "Rename Group", "-", "Customize..."}) +
                             own);
    // The same menu object serves headers and items, so it is closed before the next right click
    // fills it for an item.
    h->AutoOutLookPopupMenu1->hide();
    rightClick(bar()->itemRect(bar()->group(0)->item(1)).center());
    EXPECT_EQ(entries(), QStringList({"Remove ShortCut", "Rename ShortCut"}) + own);
    h->AutoOutLookPopupMenu1->hide();
}
