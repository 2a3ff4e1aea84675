// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store on a small window: its members, hooks, save and restore, both
// modes and the side file, and what a restore does with lines that do not fit.
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "WaitUntil.h"
#include "platform/dialogs/Application.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Lines = std::vector<std::string>;

// A file that cannot be opened gives a text of its own, so a comparison tells it from an empty
// file.
std::string fileText(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(missing)");
}

// Each test gets a fresh store file and an empty dialog script. Windows built one after another
// within a test share that file, which is how a second StoreFixture sees what the first one saved.
class Store : public ::testing::Test {
protected:
    TempStore temp;
    ScriptedDialogs dialogs;
};

} // namespace

// A StoreFixture starts in the loading state and leaves it at Loaded, so the calls above and below
// that line test the two sets of rules.
TEST_F(Store, MemberRulesDependOnLoading) {
    StoreFixture f;
    TAutoObjectStore& m = f.store->Items().Item(0);
    m.SetComponent(f.h);
    EXPECT_EQ(m.StoredProp.size(), 5u) << "while loading a new component keeps the list as read";
    m.SetComponent(nullptr);
    EXPECT_TRUE(m.StoredProp.empty()) << "an empty component clears it even then";
    m.StoredProp = {"Number"};
    // While loading, setting IsForm also points the item at the store's owner window.
    m.SetIsForm(true);
    EXPECT_EQ(m.Component(), &f.window);
    EXPECT_TRUE(m.IsForm());

    f.store->Loaded();
    // After loading this call is ignored. IsForm then changes only through the component: it is
    // true when the component is the window and false for a gadget.
    m.SetIsForm(false);
    EXPECT_TRUE(m.IsForm()) << "IsForm is set only while loading";
    m.SetComponent(f.g);
    EXPECT_FALSE(m.IsForm());
    EXPECT_TRUE(m.StoredProp.empty()) << "after loading a new component clears the list";
    m.StoredProp = {"Number"};
    m.SetComponent(f.g);
    EXPECT_EQ(m.StoredProp, Lines{"Number"}) << "the same component changes nothing";
    m.SetComponent(&f.window);
    EXPECT_TRUE(m.IsForm());
}

TEST_F(Store, ItemsAreFoundRemovedCopiedAndLeftByADeletedComponent) {
    StoreFixture f;
    TAutoObjectsStore& items = f.store->Items();
    EXPECT_EQ(items.IndexOf(f.g), 0);
    EXPECT_EQ(items.IndexOf(&f.window), 1);
    EXPECT_EQ(items.IndexOf(f.h), -1);
    // Deleting a component that has no item changes nothing, so the count stays at 2.
    items.Delete(f.h);
    EXPECT_EQ(items.Count(), 2);

    StoreFixture other;
    // The copy takes over the component pointers as they are: the item in the other store refers
    // to this window's gadget, not to the gadget of the same name in its own window.
    other.store->SetItems(items);
    ASSERT_EQ(other.store->Items().Count(), 2);
    EXPECT_EQ(other.store->Items().Item(0).Component(), f.g);
    EXPECT_EQ(other.store->Items().Item(0).StoredProp, items.Item(0).StoredProp);

    // The item goes with its component and the rest move up, so the window goes from index 1 to
    // index 0.
    delete f.g;
    EXPECT_EQ(items.Count(), 1) << "a removed component leaves Items";
    EXPECT_EQ(items.IndexOf(&f.window), 0);
    // The window drops a deleted child by itself; this only clears the fixture's stale pointer.
    f.g = nullptr;
}

// The owner's handler has to run first because it may still refuse the close. Calling the slot by
// hand stands for the window's close.
TEST_F(Store, CloseQuerySavesAfterTheOwnersHandlerWhenTheCloseGoesOn) {
    StoreFixture f;
    f.store->OnBeforeSave = [&](QObject* s) { f.calls.push_back(s == f.store ? "before save" : "?"); };
    f.store->OnAfterSave = [&](QObject*) { f.calls.push_back("after save"); };
    f.store->Loaded();
    bool canClose = true;
    f.closeQuery(&f.window, canClose);
    EXPECT_EQ(f.calls, (Lines{"close query", "before save", "after save"}));
    EXPECT_TRUE(f.store->Saved());

    f.calls.clear();
    // Saved() is already true here, so the hook passes straight on to the owner's handler and no
    // second "before save" appears.
    f.destroy(&f.window);
    EXPECT_EQ(f.calls, Lines{"destroy"}) << "a window saved at its close is not saved again";
}

TEST_F(Store, ACloseThatIsRefusedSavesNothingAndTheDestroyHookSaves) {
    StoreFixture f;
    // Set before Loaded, so the store's hook wraps this handler instead of being overwritten by
    // it.
    f.closeQuery = [&](QObject*, bool& canClose) {
        f.calls.push_back("refused");
        canClose = false;
    };
    f.store->OnAfterSave = [&](QObject*) { f.calls.push_back("saved"); };
    f.store->Loaded();
    bool canClose = true;
    f.closeQuery(&f.window, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(f.calls, Lines{"refused"});
    // The refused close left Saved() false, so the save falls to this hook. Here the store acts
    // before the owner's handler, the other way round from the close query.
    f.destroy(&f.window);
    EXPECT_EQ(f.calls, (Lines{"refused", "saved", "destroy"}));
}

TEST_F(Store, InactiveStoreNeitherRestoresNorSaves) {
    StoreFixture first;
    // This window only writes the stored line. It is never loaded, so its own hooks play no part.
    first.storeLines({"G.Number=5"});
    StoreFixture f;
    // Must be off before Loaded, which is the call that restores.
    f.store->Active = false;
    f.store->Loaded();
    EXPECT_EQ(f.g->Number, 0);
    bool canClose = true;
    f.closeQuery(&f.window, canClose);
    f.destroy(&f.window);
    // A save would have added the window's Left and Width, so the single line shows that neither
    // hook wrote.
    EXPECT_EQ(f.stored(), Lines{"G.Number=5"});
}

TEST_F(Store, DestroyedStorePutsTheOwnersHandlersBack) {
    StoreFixture f;
    f.store->Loaded();
    // The slots live in the fixture and outlast the store, so they must not keep calling into it.
    // The owner's handler then runs once and nothing is saved.
    delete f.store;
    bool canClose = true;
    f.closeQuery(&f.window, canClose);
    EXPECT_EQ(f.calls, Lines{"close query"});
    EXPECT_TRUE(f.stored().empty());
}

TEST_F(Store, SaveWithoutItemsDoesNothingAtAll) {
    StoreFixture f;
    f.storeLines({"G.Number=5"});
    f.store->Items().Clear();
    f.store->OnBeforeSave = [&](QObject*) { f.calls.push_back("before save"); };
    // With no items Save returns before its first hook, so OnBeforeSave does not run, Saved()
    // stays false and the line already stored is kept.
    f.store->Save();
    EXPECT_TRUE(f.calls.empty());
    EXPECT_FALSE(f.store->Saved());
    EXPECT_EQ(f.stored(), Lines{"G.Number=5"});
}

TEST_F(Store, SavedEntriesComeBackIntoAFreshWindow) {
    Lines saved;
    {
        StoreFixture f;
        f.store->Loaded();
        f.g->Number = -7;
        // Makes 67 characters, more than fit on one stored line. The entry itself then holds only
        // @, and the text follows in numbered parts: 64 characters in @Text1, the other three in
        // @Text2. A quote inside a text is written as #39.
        f.g->Text = std::string(64, 'a') + "b'c";
        f.g->Lines = {"who", "it's #1"};
        // The second branch has kind 0, the default, so it gets no Kind line, while kind 1 is
        // written as bkSmall. A reference to a component is stored by its name, here H.
        f.g->Branches = {{"Connection", 1, {{"LOGiN", 0, f.h}}}, {"object list", 0, {}}};
        f.store->Save();
        saved = f.stored();
    }
    // The order is part of the check. It follows neither Items, where the gadget comes before the
    // window, nor the gadget's list, where Mode comes before Branches.
    const Lines expected = {"frmTest.Left=50",
                            "frmTest.Width=300",
                            "G.Number=-7",
                            "G.Text=@",
                            "G.@Text1='" + std::string(64, 'a') + "' +",
                            "G.@Text2='b'#39'c'",
                            "G.Lines.Strings(0)='who'",
                            "G.Lines.Strings(1)='it'#39's #1'",
                            "G.Branches<item(0)>.Caption='Connection'",
                            "G.Branches<item(0)>.Kind=bkSmall",
                            "G.Branches<item(0)>.Leaves<item(0)>.Caption='LOGiN'",
                            "G.Branches<item(0)>.Leaves<item(0)>.Target=H",
                            "G.Branches<item(1)>.Caption='object list'",
                            "G.Branches<item(1)>.Leaves=<>",
                            "G.Mode=gmOff"};
    EXPECT_EQ(saved, expected);

    // Starts from other values than the saved ones, so a property that the restore skips shows up
    // below.
    StoreFixture f;
    f.g->Branches = {{"Design", 0, {}}};
    f.g->Number = 3;
    f.store->OnBeforeRestore = [&](QObject*) { f.calls.push_back("before restore"); };
    f.store->OnAfterRestore = [&](QObject*) { f.calls.push_back("after restore"); };
    f.window.setGeometry(10, 10, 250, 200);
    f.store->Loaded();
    EXPECT_EQ(f.calls, (Lines{"before restore", "after restore"}));
    EXPECT_EQ(f.g->Number, -7);
    EXPECT_EQ(f.g->Text, std::string(64, 'a') + "b'c");
    EXPECT_EQ(f.g->Lines, (Lines{"who", "it's #1"}));
    ASSERT_EQ(f.g->Branches.size(), 2u) << "the design's items are emptied first";
    // The stored name H is looked up in the window being restored, so the target is this window's
    // gadget and not the one that was saved.
    EXPECT_EQ(f.g->Branches[0].Leaves[0].Target, f.h);
    EXPECT_EQ(f.g->Branches[1].Caption, "object list");
    // Only Left and Width are stored: they go from 10 to 50 and from 250 to 300, while the top of
    // 10 and the height of 200 stay as set above.
    EXPECT_EQ(f.window.geometry(), QRect(50, 10, 300, 200));
    // A restore does not count as a save, so the close will still write.
    EXPECT_FALSE(f.store->Saved());
}

TEST_F(Store, DefaultValuesAreNotStoredAndEmptyCollectionsKeepTheDesign) {
    {
        StoreFixture f;
        f.store->Loaded();
        f.store->Save();
        // Number, Text and Lines are at their defaults and leave no entry. Mode is written
        // although nothing set it, and an empty collection is written as <>.
        EXPECT_EQ(f.stored(),
                  (Lines{"frmTest.Left=50", "frmTest.Width=300", "G.Branches=<>", "G.Mode=gmOff"}));
    }
    StoreFixture f;
    f.g->Number = 4;
    f.g->Lines = {"design"};
    f.g->Branches = {{"Design", 0, {}}};
    f.store->Loaded();
    // With no entry for Number the restore cannot tell that it was saved as 0, so the design's 4
    // stays.
    EXPECT_EQ(f.g->Number, 4);
    EXPECT_EQ(f.g->Lines, Lines{"design"});
    // A stored <> does not empty the list. Only a collection stored with items replaces those of
    // the design.
    ASSERT_EQ(f.g->Branches.size(), 1u);
    EXPECT_EQ(f.g->Branches[0].Caption, "Design");
}

TEST_F(Store, TwoCollectionsOfOneComponent) {
    Lines saved;
    {
        StoreFixture f;
        auto* p = new Pair("P", &f.window);
        // Without an item the new component would not be saved.
        f.store->Items().Add(p).StoredProp = {"Lefts", "Rights"};
        f.store->Loaded();
        p->Lefts = {{"l0"}, {"l1"}};
        p->Rights = {{"r0"}};
        f.store->Save();
        saved = f.stored();
    }
    EXPECT_NE(std::find(saved.begin(), saved.end(), "P.Lefts<item(1)>.Text='l1'"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "P.Rights<item(0)>.Text='r0'"), saved.end());
    // This window adds no item for its Pair, yet the stored lines reach it, because a restore
    // finds components by name.
    StoreFixture f;
    auto* p = new Pair("P", &f.window);
    // One design element in each list. Sizes of 2 and 1 after the restore show that each list was
    // emptied and filled apart from the other.
    p->Lefts = {{"design"}};
    p->Rights = {{"design"}};
    f.store->Loaded();
    ASSERT_EQ(p->Lefts.size(), 2u);
    EXPECT_EQ(p->Lefts[1].Text, "l1");
    ASSERT_EQ(p->Rights.size(), 1u);
    EXPECT_EQ(p->Rights[0].Text, "r0");
}

TEST_F(Store, IniModeQuotesValuesAndKeepsDataBlocksInTheSideFile) {
    const Lines props = {"Text", "Blob", "Shape"};
    // Everything is set before Loaded, because that call already reads the files.
    auto loadInIniMode = [](StoreFixture& f) {
        f.store->UseRegistry = false;
        f.store->IniFileName = "settings.ini";
        f.store->BinaryFileName = "settings.bin";
        f.store->IniSection = "Window";
        f.store->Loaded();
    };
    {
        StoreFixture f(props);
        loadInIniMode(f);
        f.g->Text = "it's";
        f.g->Blob = std::string(40, '\x5A');
        f.g->Shape = {2, clRed};
        f.store->Save();
        EXPECT_TRUE(f.stored().empty()) << "nothing goes to the registry";
    }
    const std::string dir = temp.dir().toStdString();
    // The quoted text gets a second pair of quotes in a file, so 'it'#39's' becomes ''it'#39's''.
    // The Blob entry holds no data, only the name of its section in the side file.
    EXPECT_EQ(fileText(dir + "/settings.ini"), "[Window]\n"
                                               "frmTest.Left=50\n"
                                               "frmTest.Width=300\n"
                                               "G.Text=''it'#39's''\n"
                                               "G.Blob{}=frmTest.G.Blob\n"
                                               "G.Shape.Size=2\n"
                                               "G.Shape.Color=clRed\n");
    // A line of the side file takes 32 bytes as 64 hex digits. The 40 bytes therefore fill I0 and
    // leave 8 bytes, 16 digits, for I1.
    std::string hex;
    for (int i = 0; i < 32; ++i)
        hex += "5A";
    EXPECT_EQ(fileText(dir + "/settings.bin"), "[frmTest.G.Blob]\nI0=" + hex + "\nI1=5A5A5A5A5A5A5A5A\n");

    StoreFixture f(props);
    loadInIniMode(f);
    // Errors of a restore are shown only later from the event loop, so the events must run before
    // an empty error list means anything.
    pumpEvents();
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join("\n").toStdString();
    EXPECT_EQ(f.g->Text, "it's");
    EXPECT_EQ(f.g->Blob, std::string(40, '\x5A'));
    EXPECT_EQ(f.g->Shape.Color, clRed);
}

TEST_F(Store, LinesThatDoNotFitPassOverTheirComponentOnly) {
    struct Case {
        const char* name;
        Lines gadgetLines;
        const char* error;
    } cases[] = {
        {"unknown property", {"G.Number=5", "G.Nmber=1"}, "Error reading G.Nmber: Property does not exist"},
        {"value the property cannot take",
         {"G.Number=5", "G.Mode=gmNever"},
         "Error reading G.Mode: Invalid property value"},
        {"text that does not parse", {"G.Number=5", "G.Text='open"}, "Unterminated string on line 3"},
        {"collection of a property that is none",
         {"G.Number=5", "G.Text<item(0)>.X=1"},
         "Error reading G.Text: Invalid property value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A store file for this case alone, so lines of the case before do not mix in. It is
        // declared ahead of the windows so that it outlives them.
        TempStore own;
        dialogs.clear();
        StoreFixture before;
        Lines lines = {"H.Number=9"};
        lines.insert(lines.end(), c.gadgetLines.begin(), c.gadgetLines.end());
        // Neither this name nor the empty one below matches a component. Such lines are passed
        // over without an error.
        lines.push_back("Nobody.Number=1");
        lines.push_back(".Number=1");
        before.storeLines(lines);

        StoreFixture f;
        f.g->Branches = {{"Design", 0, {}}};
        f.store->Loaded();
        EXPECT_EQ(f.h->Number, 9) << "a component not in Items is applied all the same";
        // G.Number=5 is valid and stands before the bad line, yet it is not applied: one bad line
        // holds back all lines of its component.
        EXPECT_EQ(f.g->Number, 0);
        EXPECT_EQ(f.g->Branches.size(), 1u);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << "the error waits for the window";
        EXPECT_TRUE(waitUntil([&] { return !dialogs.errors().isEmpty(); }));
        // Runs what is still queued, so the exact comparison below would also catch a second
        // error.
        pumpEvents();
        EXPECT_EQ(dialogs.errors(), QStringList{ErrorBoxText(c.error)});
        EXPECT_EQ(f.stored(), lines) << "nothing is deleted";
    }
}

TEST_F(Store, AValueThatIsNoTextPassesOverItsComponent) {
    StoreFixture before;
    before.storeLines({"G.Text='kept out'", "H.Number=9"});
    {
        // WriteString can store only text, so the number goes in through the store itself. The
        // block ends before the window is loaded.
        auto store = RegistryStore::Open(RegistryFilePath());
        const auto key = store->CreateKey(RegistryStore::kRoot, {"Test", "Settings", "TForm"});
        // The value 5 as four bytes, lowest first. The length is given because the string would
        // otherwise end at its first zero byte.
        store->SetValue(key, "G.Number", REG_DWORD, std::string("\x05\0\0\0", 4));
    }
    StoreFixture f;
    f.store->Loaded();
    EXPECT_EQ(f.h->Number, 9);
    EXPECT_EQ(f.g->Number, 0);
    // The text line is valid but belongs to the same component as the bad value, so it is held
    // back too.
    EXPECT_EQ(f.g->Text, "");
    EXPECT_TRUE(waitUntil([&] { return !dialogs.errors().isEmpty(); }));
    EXPECT_EQ(dialogs.errors(), QStringList{ErrorBoxText("Invalid data type for 'G.Number'")});
}

TEST_F(Store, ASaveThatFailsWhileWritingLeavesTheOldSettings) {
    StoreFixture first;
    first.store->Loaded();
    first.g->Number = 1;
    first.store->Save();
    const Lines old = first.stored();

    // The store file refuses one of the writes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(RegistryFilePath().c_str(), &db), SQLITE_OK);
    // Makes only the insert of G.Text fail, so the save breaks off partway. Names are stored as
    // blobs, hence the cast: a plain text would not compare equal.
    const char* trigger =
        "CREATE TRIGGER refuse BEFORE INSERT ON key_values "
        "WHEN NEW.name = CAST('G.Text' AS BLOB) BEGIN SELECT RAISE(ABORT, 'disk full'); END";
    ASSERT_EQ(sqlite3_exec(db, trigger, nullptr, nullptr, nullptr), SQLITE_OK);

    StoreFixture f;
    f.store->Loaded();
    f.g->Number = 2;
    f.g->Text = "new";
    EXPECT_THROW(f.store->Save(), ERegistryException);
    // The old lines hold G.Number=1. Finding them unchanged, and not with a 2, shows that no part
    // of the failed save stays.
    EXPECT_EQ(f.stored(), old);
    EXPECT_FALSE(f.store->Saved());

    // At close the error is shown, the close goes on, and the destroy hook tries again.
    bool canClose = true;
    // The same failure that Save throws to its caller is caught by the hook and shown, and
    // canClose is left true.
    f.closeQuery(&f.window, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(dialogs.errors(), QStringList{ErrorBoxText("Failed to set data for 'G.Text'")});
    // With the trigger gone the next write can succeed. Saved() is still false, so the destroy
    // hook does save.
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    f.destroy(&f.window);
    EXPECT_TRUE(f.store->Saved());
    const Lines now = f.stored();
    EXPECT_NE(std::find(now.begin(), now.end(), "G.Text='new'"), now.end());
}

TEST_F(Store, DefaultNamesOfKeyFileAndSection) {
    StoreFixture f;
    // The fixture has set a key name; clearing it brings the defaults into play.
    f.store->IniFileName.clear();
    f.store->IniSection.clear();
    f.store->BinaryFileName.clear();
    const std::string program =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    EXPECT_EQ(f.store->ResolvedIniFileName(), "Software\\" + program);
    f.store->UseRegistry = false;
    EXPECT_EQ(f.store->ResolvedIniFileName(), program + ".INI");
    EXPECT_EQ(f.store->ResolvedBinaryFileName(), program + ".BIN");
    EXPECT_EQ(f.store->ResolvedIniSection(), "TForm") << "the owner's class";
    // Without an owner there is no class to name the section after, so the store's own object name
    // is used.
    TAutoPropertiesStore lone(nullptr);
    lone.setObjectName("Lone");
    EXPECT_EQ(lone.ResolvedIniSection(), "Lone");
}
