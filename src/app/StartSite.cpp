// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartSite.h"

#include "app/MainForm.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Saved site names are key names: letter case does not tell two apart. An exact match
// wins over one that differs in case only.
int siteIndex(const QComboBox& list, const QString& name) {
    const int exact = list.findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (exact >= 0) return exact;
    for (int i = 0; i < list.count(); ++i)
        if (list.itemText(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace

void PickSiteAtStart(TfrmMain& form, const QString& name) {
    const int index = siteIndex(*form.SiteName, name);
    if (index < 0) {
        form.MessagePanel()->setText(QString("Unknown site \"%1\"").arg(name));
        return;
    }
    form.SiteName->setCurrentIndex(index);
    emit form.SiteName->activated(index);
}
