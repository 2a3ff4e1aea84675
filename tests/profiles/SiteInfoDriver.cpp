// SPDX-License-Identifier: GPL-3.0-or-later
#include "SiteInfoDriver.h"

#include "WaitUntil.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Works the site page through its widgets and reaches the stored sites without it. The form
// helpers pick, type and click, and wait for the popup where it opens and closes through the event
// loop; a failed assertion in them ends the helper, not the calling test. The store helpers read
// and write under this path by their own access, so a test compares what was stored with what the
// form shows. storeTyped and storedType spell the same path as separate key names and must change
// along with it.
const char* const kSitesPath = "Kolvenbra\\SiTES";

// Goes down the tree recursively, with path as the prefix of each entry. The type is part of the
// entry, as in "1:abc", so a value whose type changes while its bytes stay the same still counts
// as a change.
void collect(RegistryStore& store, RegistryStore::KeyId key, const std::string& path,
             std::map<std::string, std::string>& contents) {
    for (const auto& value : store.Values(key))
        contents[path + "\\" + value.name] = std::to_string(value.type) + ":" + value.data;
    for (const auto& sub : store.SubKeys(key))
        collect(store, sub.id, path + "\\" + sub.name, contents);
}

std::shared_ptr<RegistryStore> openStore() {
    return RegistryStore::Open(RegistryFilePath());
}

} // namespace

void pickSite(TfrmMain& form, const QString& name) {
    QComboBox* combo = form.SiteName;
    const int index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << name.toStdString();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    const QPoint at = view->visualRect(combo->model()->index(index, 0)).center();
    QTest::mouseMove(view->viewport(), at);
    // The pick is completed by Return on the current item; the mouse is moved there but not
    // pressed.
    view->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !view->isVisible(); }));
}

void typeInto(QWidget* field, const QString& text) {
    // Keys go to the widget that takes the focus for the field, or to the field itself when it has
    // no proxy.
    QWidget* target = field->focusProxy() ? field->focusProxy() : field;
    for (const QChar c : text) {
        // QTest's key table knows only ASCII; other characters go as the text of a key.
        if (c.unicode() < 0x80)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void typeSiteName(TfrmMain& form, const QString& name) {
    form.SiteName->lineEdit()->clear();
    typeInto(form.SiteName, name);
}

void typeSite(TfrmMain& form, const SiteFields& site) {
    // The name first: typing it loads the site of that name into the fields.
    typeSiteName(form, site.name);
    const std::pair<QLineEdit*, QString> fields[] = {{form.Hostname, site.host},
                                                     {form.LoginName, site.login},
                                                     {form.Port, site.port},
                                                     {form.Password, site.password}};
    for (const auto& [field, text] : fields) {
        field->clear();
        typeInto(field, text);
    }
}

void click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList siteList(const TfrmMain& form) {
    QStringList names;
    for (int i = 0; i < form.SiteName->count(); ++i)
        names << form.SiteName->itemText(i);
    return names;
}

std::string storedValue(const std::string& site, const std::string& ident) {
    // The default stands for an absent value, so that one stored empty can be told from it.
    return TRegIniFile(kSitesPath).ReadString(site, ident, "<missing>");
}

bool siteStored(const std::string& site) {
    std::vector<std::string> names;
    TRegIniFile(kSitesPath).ReadSections(names);
    // Case is ignored, as it is in registry key names.
    for (const auto& name : names)
        if (QString::fromStdString(name).compare(QString::fromStdString(site), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void storeSite(const std::string& site, const std::string& ident, const std::string& value) {
    TRegIniFile(kSitesPath).WriteString(site, ident, value);
}

void storeTyped(const std::string& site, const std::string& ident, uint32_t type, const std::string& data) {
    auto store = openStore();
    store->SetValue(store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", site}), ident, type, data);
}

uint32_t storedType(const std::string& site, const std::string& ident) {
    auto store = openStore();
    const auto key = store->FindKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", site});
    const auto value = key ? store->Value(*key, ident) : std::nullopt;
    // REG_NONE comes back for a missing site and a missing value alike.
    return value ? value->type : REG_NONE;
}

std::map<std::string, std::string> storeContents() {
    std::map<std::string, std::string> contents;
    auto store = openStore();
    collect(*store, RegistryStore::kRoot, "", contents);
    return contents;
}
