// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AccessibleNames.h"

#include "app/MainForm.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void NameControls(TfrmMain& form) {
    const struct {
        QLabel* label;
        QWidget* field;
    } buddies[] = {
        {form.Label1, form.SiteName}, {form.Label2, form.Hostname}, {form.Label3, form.LoginName},
        {form.Label5, form.Port},     {form.Label4, form.Password}, {form.Label8, form.Security},
    };
    for (const auto& b : buddies)
        b.label->setBuddy(b.field);
    const struct {
        QWidget* control;
        const char* name;
    } names[] = {
        {form.Memo, "Output"},
        {form.OutLookBar, "Commands"},
    };
    for (const auto& n : names)
        n.control->setAccessibleName(n.name);
    // The group box's title is the command line's caption.
    form.CommandText->setAccessibleName(form.GroupBox1->title());
    // An editable box's own field is read apart from the box; it bears the box's name.
    form.SiteName->lineEdit()->setAccessibleName(form.Label1->text());
    form.CommandText->lineEdit()->setAccessibleName(form.CommandText->accessibleName());
}
