// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartSite.h"

#include "app/MainForm.h"
#include "platform/registry/RegistryNames.h"
#include "platform/system/Win1252.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Saved site names are key names, matched as the store matches them: letter case does
// not tell two apart, and a name Windows-1252 cannot carry names no saved site.
int siteIndex(const QComboBox& list, const QString& name) {
    if (!isWin1252(name)) return -1;
    const std::string wanted = toBytes(name);
    for (int i = 0; i < list.count(); ++i)
        if (SameName(toBytes(list.itemText(i)), wanted)) return i;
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
