// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainFormSettings.h"

#include "app/MainForm.h"
#include "core/StoreLayout.h"
#include "persistence/aprstore.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/streaming/ClassInfo.h"
#include "platform/streaming/Component.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QLineEdit>

// Prepares the main window for its settings store in two steps. The first registers the class
// descriptions and gives the two pages and the port field their class names; the second builds a
// store whose entries each pair a component with the properties to keep. Both read control
// pointers from the form, so the controls must exist before either runs.
void RegisterMainFormClasses(TfrmMain& form) {
    RegisterOutLookBarClasses();
    TClassBuilder<TfrmMain>("TfrmMain", "TForm").qtClass("TfrmMain").Register();
    SetComponentClass(form.TabSheet1, "TTabSheet");
    SetComponentClass(form.TabSheet2, "TTabSheet");
    SetComponentClass(form.Port, "TMaskEdit");
}

TAutoPropertiesStore* CreateSettingsStore(TfrmMain& form) {
    auto* store = new TAutoPropertiesStore(&form);
    store->setObjectName("AutoPropertiesStore1");
    store->Active = true;
    store->UseRegistry = true;
    // With UseRegistry set, this holds a key path and not a file's name: a backslash, the
    // program's key, a backslash, the settings key.
    store->IniFileName = std::string("\\") + StoreLayout::kProgramKey + "\\" + StoreLayout::kSettingsKey;
    const struct {
        QObject* component; // nullptr: the window itself
        std::vector<std::string> storedProp;
    } items[] = {
        {form.OutLookBar, {"ActiveGroupIndex", "Color", "GroupFont", "Groups", "ItemFont", "Width"}},
        {nullptr, {"Height", "Width", "Top", "Left"}},
        {form.CommandText, {"Items", "Width"}},
        {form.Memo, {"Font", "Color"}},
    };
    for (const auto& item : items) {
        TAutoObjectStore& member = store->Items().Add(nullptr);
        // The window's own entry is marked by flag and gets no component.
        if (item.component) {
            member.SetComponent(item.component);
        } else {
            member.SetIsForm(true);
        }
        member.StoredProp = item.storedProp;
    }
    return store;
}
