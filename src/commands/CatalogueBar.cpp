// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain::CreateCatalogue: the bar's store filled from the catalogue, its popup menu,
// the bar's design settings and the groups of a first start.
#include "app/MainForm.h"
#include "commands/CatalogueRunner.h"
#include "commands/CommandCatalogue.h"
#include "platform/outlookbar/AutoOutLookBar.h"

#include <QAction>
#include <QApplication>
#include <cstring>

namespace {

using SessionHandler = void (TfrmMain::*)(QObject*, TAutoOutLookItem*);

// The catalogue's commands that are TfrmMain's own handlers rather than a line to send,
// by stored item.
const struct {
    // Must equal the entry's name exactly, letter case included, or handlerFor does not find the
    // row.
    const char* item;
    SessionHandler handler;
} kSessionHandlers[] = {
    {"itmLogin", &TfrmMain::LoginCLick},
    {"itmLogoff", &TfrmMain::LogoffClick},
};

TAutoOutLookStoredItem::ClickHandler handlerFor(TfrmMain* form, const CatalogueEntry& entry) {
    // The handler keeps a reference to the entry, not a copy, so the catalogue's entries must
    // outlive the store's items. Only entries with a fixed text go to the runner, which builds its
    // line from that text.
    if (entry.fixedText)
        return [form, &entry](QObject*, TAutoOutLookItem*) { RunCatalogueCommand(*form, entry); };
    for (const auto& session : kSessionHandlers)
        if (std::strcmp(session.item, entry.name) == 0)
            return [form, h = session.handler](QObject* sender, TAutoOutLookItem* item) {
                (form->*h)(sender, item);
            };
    // An entry with neither a fixed text nor a session handler gets an empty handler.
    return {};
}

QFont designFont() {
    QFont font("MS Sans Serif");
    // A size in pixels, unlike one in points, does not follow the screen's resolution.
    font.setPixelSize(11);
    return font;
}

} // namespace

void TfrmMain::CreateCatalogue() {
    AutoOutLookBarStore1 = new TAutoOutLookBarStore(this);
    AutoOutLookBarStore1->setObjectName("AutoOutLookBarStore1");
    for (const char* category : CatalogueCategories())
        AutoOutLookBarStore1->Categories << category;
    // By reference, because handlerFor keeps the entry's address; a copy made for the loop would
    // be gone by the first click.
    for (const CatalogueEntry& entry : CatalogueEntries()) {
        auto* stored = AutoOutLookBarStore1->addStoredItem(entry.name, entry.caption, entry.category);
        stored->OnClick = handlerFor(this, entry);
    }

    AutoOutLookPopupMenu1 = new TAutoOutLookPopupMenu(this);
    AutoOutLookPopupMenu1->setObjectName("AutoOutLookPopupMenu1");
    AutoOutLookPopupMenu1->Options = aomAll;
    const struct {
        // A reference to the form's own pointer, so the assignment in the loop below sets the
        // member itself. WireView reads these members to connect the actions, so it has to run
        // after this method.
        QAction*& action;
        const char* name;
        const char* caption;
    } ownItems[] = {
        {Color, "Color", "Color..."},
        {GroupFont, "GroupFont", "Group Font..."},
        {ShortCutFont, "ShortCutFont", "Shortcut Font..."},
    };
    for (const auto& own : ownItems) {
        own.action = AutoOutLookPopupMenu1->addAction(own.caption);
        own.action->setObjectName(own.name);
    }

    OutLookBar->setStore(AutoOutLookBarStore1);
    OutLookBar->setPopupMenu(AutoOutLookPopupMenu1);
    OutLookBar->setColor(QColor(128, 128, 128));
    OutLookBar->setGroupFont(designFont(), QApplication::palette().color(QPalette::WindowText));
    OutLookBar->setItemFont(designFont(), Qt::white);
    OutLookBar->setCanSelected(false);
    OutLookBar->setScrollDelay(300);
    OutLookBar->setSpaceHeight(7);
    // The groups name their items by stored name, so the store must be filled before they are
    // looked up here.
    for (const CatalogueGroup& design : FirstStartGroups()) {
        TAutoOutLookGroup* group = OutLookBar->addGroup(design.caption, design.iconType);
        for (const char* name : design.items)
            group->addItem(AutoOutLookBarStore1->findStoredItem(name));
    }
    // Index 0 is the first group added above, so this comes after the loop.
    OutLookBar->setActiveGroupIndex(0);
}
