// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AccessibleNames.h"

#include "app/MainForm.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The design's stylised captions as they are read; mnemonics are dropped before lookup.
const struct {
    const char* caption;
    const char* readAs;
} kReadAs[] = {
    {"LOGiN", "Log in"},
    {"LOGOFF", "Log off"},
    {"NEW", "New"},
    {"SAVE", "Save"},
    {"DELETE", "Delete"},
    {"SiTE Info", "Site info"},
    {"SiTE NAME", "Site name"},
    {"HOST NAME OR IP", "Host name or IP"},
    {"LOGIN", "Login name"},
    {"PORT", "Port"},
    {"PASSWORD", "Password"},
    {"SECURITY", "Security"},
    {"OFFLINE", "Offline"},
    {"OFFLiNE", "Offline"},
    {"ONLINE", "Online"},
    {"- BETA RELEASE -", "Beta release"},
};

} // namespace

void ShowCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->setAccessibleName(ReadCaptionAs(caption));
}

void TfrmMain::ShowState(const QString& text) {
    ShowCaption(StatePanel(), text);
}

QString ReadCaptionAs(const QString& caption) {
    const QString plain = QString(caption).remove('&');
    for (const auto& r : kReadAs)
        if (plain == QLatin1String(r.caption)) return r.readAs;
    return plain;
}

void NameControls(TfrmMain& form) {
    const struct {
        QLabel* label;
        QWidget* field;
    } buddies[] = {
        {form.Label1, form.SiteName}, {form.Label2, form.Hostname}, {form.Label3, form.LoginName},
        {form.Label5, form.Port},     {form.Label4, form.Password}, {form.Label8, form.Security},
    };
    for (const auto& b : buddies) {
        b.label->setBuddy(b.field);
        // On Linux a combo box is named only by its label relation, which reads the label.
        b.label->setAccessibleName(ReadCaptionAs(b.label->text()));
        b.field->setAccessibleName(b.label->accessibleName());
    }
    const struct {
        QWidget* control;
        const char* name;
    } names[] = {
        {form.Memo, "Output"},
        {form.OutLookBar, "Commands"},
    };
    for (const auto& n : names)
        n.control->setAccessibleName(n.name);
    for (QPushButton* button : {form.bbNew, form.bbSave, form.bbDelete, form.bbLogin, form.bbLogoff})
        button->setAccessibleName(ReadCaptionAs(button->text()));
    for (QLabel* label : {form.Label7, form.StatePanel()})
        ShowCaption(label, label->text());
    QTabBar* tabs = form.PageControl1->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setAccessibleTabName(i, ReadCaptionAs(tabs->tabText(i)));
    form.OutLookBar->ReadCaptionAs = ReadCaptionAs;
    // The group box's title is the command line's caption.
    form.CommandText->setAccessibleName(form.GroupBox1->title());
    // An editable box's own field is read apart from the box; it bears the box's name.
    form.SiteName->lineEdit()->setAccessibleName(form.SiteName->accessibleName());
    form.CommandText->lineEdit()->setAccessibleName(form.CommandText->accessibleName());
}
