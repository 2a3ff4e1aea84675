// SPDX-License-Identifier: GPL-3.0-or-later
// Every field, box and button of the program's dialogs has a name a screen reader can say:
// the input box's field is named by its prompt.
#include "AccessibleTree.h"
#include "LiveDialog.h"
#include "QtPrinting.h"
#include "platform/dialogs/QtDialogs.h"

#include <QAccessible>
#include <QLineEdit>
#include <gtest/gtest.h>

// Opens each dialog in turn and, while it is up, collects the controls that have no accessible
// name; the list must be empty. The dialogs block, so whileOpen runs the checks on the open box,
// which is then ended so that the call returns.
TEST(DialogNames, NoControlOfAnyDialogIsUnnamed) {
    QFont font;
    QColor color;
    QString fieldName;
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"input box", [] { QtDialogs().InputBox("Kick User", "User to kick?", false); }},
        {"masked input box", [] { QtDialogs().InputBox("Add NEW User", "Password for bob?", true); }},
        {"font chooser", [&] { QtDialogs().ChooseFont(font, color); }},
        {"question",
         [] {
             QtDialogs().Ask("Unknown certificate", "Trust it?", {"&Trust", "Cancel"}, 1);
         }},
        {"message", [] { QtDialogs().ShowMessage("Duh! Connect to a SiTE first..."); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        whileOpen(c.run, [&](QWidget* box) {
            const QStringList unnamed = unnamedControls(box);
            EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join('\n').toStdString();
            // Each box with an input field overwrites the name, so the masked box, the later of
            // the two, leaves the one compared at the end. Its prompt therefore names the field
            // even when the input is masked.
            if (auto* field = box->findChild<QLineEdit*>("InputBoxField"))
                fieldName = QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
            endIfStillOpen(box);
        });
    }
    EXPECT_EQ(fieldName, QString("Password for bob?"));
}
