// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's settings store for real: first start, the entries a close writes,
// and a restart that brings back what the user left.
#include "form/FormHarness.h"
#include "platform/dialogs/Application.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/AutoOutLookStoredItem.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/Win1252.h"
#include "platform/widgets/ColorNames.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Lines = std::vector<std::string>;

const char* const kSettings = "Kolvenbra\\Settings";

// The stored entries as name=value lines, in order.
Lines stored() {
    // Reads the store afresh on each call, so tests can compare its state before and after a
    // close, a restore or a failed save.
    TRegIniFile reg(kSettings);
    Lines lines;
    for (const auto& name : reg.ReadSectionNames("TfrmMain"))
        lines.push_back(name + "=" + reg.ReadString("TfrmMain", name, ""));
    return lines;
}

Lines names(const Lines& lines) {
    Lines n;
    // The name ends at the first equals sign; later ones belong to the value.
    for (const auto& l : lines)
        n.push_back(l.substr(0, l.find('=')));
    return n;
}

// Gives the first entry of that name, or "(absent)", so that a missing entry isn't mistaken for
// one stored with an empty value, as the head of a long history line is.
std::string value(const Lines& lines, const std::string& name) {
    for (const auto& l : lines)
        if (l.substr(0, l.find('=')) == name) return l.substr(l.find('=') + 1);
    return "(absent)";
}

bool hasPrefix(const Lines& lines, const std::string& prefix) {
    // rfind from position 0 can match only at the start of the line. A prefix such as
    // "CommandText.Items" thus covers all the numbered history entries at once.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Puts entries into the store without a window, in the same name=value form that stored() returns.
// Each line needs an equals sign; the split is at the first one, so quotes and further signs in
// the value are stored as they stand.
void storeLines(const Lines& lines) {
    TRegIniFile reg(kSettings);
    for (const auto& line : lines) {
        const size_t eq = line.find('=');
        reg.WriteString("TfrmMain", line.substr(0, eq), line.substr(eq + 1));
    }
}

// Sizes are set in pixels because the stored Height is a pixel count with a minus sign, such as
// -11. A point size would depend on the screen's resolution and might not compare equal after a
// restart.
QFont pixelFont(const char* family, int pixels, bool bold = false, bool italic = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

Lines fontNames(const std::string& prefix) {
    Lines n;
    // The order counts: the lists built from these names are compared entry by entry with the
    // stored order.
    for (const char* p : {"Charset", "Color", "Height", "Name", "Style"})
        n.push_back(prefix + p);
    return n;
}

// The entry names the design's window gives, in the order the text form has them.
Lines designEntryNames(TfrmMain& form) {
    // The result is built from the form as it stands at the call, with groups and items counted on
    // the live bar, so it has to be taken before a test changes or closes the window.
    Lines n = {"frmMain.Left",   "frmMain.Top",      "frmMain.Width",
               "frmMain.Height", "OutLookBar.Width", "OutLookBar.Color"};
    const Lines groupFont = fontNames("OutLookBar.GroupFont.");
    n.insert(n.end(), groupFont.begin(), groupFont.end());
    TAutoOutLookBar* bar = form.OutLookBar;
    for (int g = 0; g < bar->groupCount(); ++g) {
        // Item names nest inside the group's prefix: the caption of the second item in the first
        // group is "OutLookBar.Groups<item(0)>.Items<item(1)>.Caption".
        const std::string group = "OutLookBar.Groups<item(" + std::to_string(g) + ")>.";
        for (const char* p : {"Caption", "Index", "IconType"})
            n.push_back(group + p);
        for (int i = 0; i < bar->group(g)->itemCount(); ++i)
            for (const char* p :
                 {"Caption", "Index", "IsDefault", "LargeImage", "SmallImage", "StoredItem", "Tag"})
                n.push_back(group + "Items<item(" + std::to_string(i) + ")>." + p);
    }
    n.push_back("OutLookBar.ActiveGroupIndex");
    const Lines itemFont = fontNames("OutLookBar.ItemFont.");
    n.insert(n.end(), itemFont.begin(), itemFont.end());
    n.push_back("CommandText.Width");
    const Lines memoFont = fontNames("Memo.Font.");
    n.insert(n.end(), memoFont.begin(), memoFont.end());
    return n;
}

QStringList historyOf(TfrmMain& form) {
    QStringList items;
    for (int i = 0; i < form.CommandText->count(); ++i)
        items << form.CommandText->itemText(i);
    return items;
}

} // namespace

TEST(MainWindowSettings, FirstStartShowsTheDesignAndCreatesTheEmptyKey) {
    FormHarness h;
    std::vector<std::string> sections;
    TRegIniFile("Kolvenbra").ReadSections(sections);
    EXPECT_NE(std::find(sections.begin(), sections.end(), "Settings"), sections.end());
    // The same vector is passed again while it still holds the names found above, so the empty
    // result also relies on ReadSections replacing its contents.
    TRegIniFile(kSettings).ReadSections(sections);
    EXPECT_TRUE(sections.empty());
    // Position and size are the design's own, since nothing is stored yet that could move the
    // window.
    EXPECT_EQ(h->geometry(), QRect(203, 111, 620, 457));
    EXPECT_EQ(h->OutLookBar->Color(), QColor(128, 128, 128));
    EXPECT_TRUE(h.dialogs().errors().isEmpty());
}

TEST(MainWindowSettings, CloseWritesTheListedPropertiesInTextOrder) {
    FormHarness h;
    // Collected while the window is still open and unchanged.
    const Lines expectedNames = designEntryNames(h.form());
    ASSERT_TRUE(h.close());
    const Lines lines = stored();
    // Comparing the whole list catches an entry too many, one too few and one out of place; the
    // table below then samples the values.
    EXPECT_EQ(names(lines), expectedNames);

    // Values are stored as the text form writes them: strings in single quotes, numbers, colour
    // names and enumeration names bare, and an empty set as [].
    const struct {
        const char* name;
        const char* value;
    } values[] = {
        {"frmMain.Left", "203"},
        {"frmMain.Top", "111"},
        {"frmMain.Width", "620"},
        {"frmMain.Height", "457"},
        {"OutLookBar.Width", "150"},
        {"OutLookBar.Color", "clGray"},
        {"OutLookBar.GroupFont.Charset", "DEFAULT_CHARSET"},
        {"OutLookBar.GroupFont.Color", "clWindowText"},
        {"OutLookBar.GroupFont.Height", "-11"},
        {"OutLookBar.GroupFont.Name", "'MS Sans Serif'"},
        {"OutLookBar.GroupFont.Style", "[]"},
        {"OutLookBar.Groups<item(0)>.Caption", "'Connection'"},
        {"OutLookBar.Groups<item(0)>.Index", "0"},
        {"OutLookBar.Groups<item(0)>.IconType", "aotLargeIcon"},
        {"OutLookBar.Groups<item(0)>.Items<item(0)>.IsDefault", "True"},
        {"OutLookBar.Groups<item(0)>.Items<item(0)>.LargeImage", "-1"},
        {"OutLookBar.Groups<item(0)>.Items<item(0)>.StoredItem", "itmLogin"},
        {"OutLookBar.Groups<item(0)>.Items<item(0)>.Tag", "0"},
        {"OutLookBar.ActiveGroupIndex", "0"},
        {"OutLookBar.ItemFont.Color", "clWhite"},
        {"OutLookBar.ItemFont.Height", "-11"},
        {"CommandText.Width", "434"},
        {"Memo.Font.Color", "clWindowText"},
        {"Memo.Font.Height", "-12"},
        {"Memo.Font.Name", "'Terminal'"},
        {"Memo.Font.Style", "[]"},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(value(lines, v.name), v.value);
    }
    // The quote of a caption is written outside the quotes.
    bool whosOnline = false;
    // The entry is looked up by its stored item rather than by position, so the test doesn't
    // depend on which group holds it. The part of the name before ".StoredItem=" then leads to the
    // caption of the same item.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].ends_with(".StoredItem=itmWhosOnline")) continue;
        const std::string prefix = lines[i].substr(0, lines[i].find(".StoredItem="));
        // #39 is the character code of the apostrophe, so the caption reads Who's Online
        // (compact).
        EXPECT_EQ(value(lines, prefix + ".Caption"), "'Who'#39's Online (compact)'");
        whosOnline = true;
    }
    // Without this check the loop would pass even if no such item had been stored.
    EXPECT_TRUE(whosOnline);
    EXPECT_FALSE(hasPrefix(lines, "CommandText.Items")) << "an empty history writes no line";
    EXPECT_FALSE(hasPrefix(lines, "Memo.Color")) << "the pane has its default colour";
}

TEST(MainWindowSettings, ARestartShowsWhatTheUserLeft) {
    FormHarness h;
    // The line is 91 characters long: 24 before the x's, 60 x's and 7 after them. It is stored in
    // two pieces, the first with 64 characters (the 24 and 40 x's), the second with the other 20
    // x's and the ending. It also holds quotes and a number sign, which mean something in the text
    // form.
    const QString longLine = "site msg all 'Quote' #1 " + QString(60, 'x') + " \"done\"";
    const QStringList history = {"site who", longLine, "site nuke 'x' 3 #hash"};
    h->setGeometry(250, 150, 700, 520);
    TAutoOutLookBar* bar = h->OutLookBar;
    const int designGroups = bar->groupCount();
    bar->setColor(QColor(0x12, 0x34, 0x56));
    bar->setGroupFont(pixelFont("Arial", 13, true), QColor(Qt::red));
    bar->setItemFont(pixelFont("Courier", 10, false, true), QColor(Qt::yellow));
    bar->setBarWidth(200);
    bar->group(0)->setCaption("object list");
    bar->group(1)->setIconType(aotLargeIcon);
    // With one group fewer than the design, the restart shows whether the stored groups replace
    // the design's or are added to them.
    bar->removeGroup(bar->group(2));
    // 71 characters with an apostrophe at the end, so this caption needs both the splitting of
    // long strings and the special spelling of a quote.
    bar->group(0)->item(0)->setCaption(QString(70, 'c') + "'");
    bar->group(0)->item(0)->setIsDefault(false);
    bar->setActiveGroupIndex(1);
    h->CommandText->addItems(history);
    h->Memo->setFont(pixelFont("Courier New", 14, false, true));
    h->Memo->setFontColor(QColor(Qt::blue));
    h->Memo->setColor(ColorToQColor(clYellow));
    ASSERT_TRUE(h.close());
    // Kept until the end of the test, where the entries of a second save must equal these.
    const Lines lines = stored();
    EXPECT_EQ(value(lines, "Memo.Color"), "clYellow");
    // The history follows the command line's width, the pane's colour comes before its font.
    Lines tail = {"CommandText.Width"};
    // Three history lines make five entries: one for "site who", three for the long line (an empty
    // head and two pieces) and one for the last line.
    for (int n = 0; n < 5; ++n)
        tail.push_back("CommandText.Items.Strings(" + std::to_string(n) + ")");
    tail.push_back("Memo.Color");
    const Lines memoFont = fontNames("Memo.Font.");
    tail.insert(tail.end(), memoFont.begin(), memoFont.end());
    const Lines all = names(lines);
    // Guards the iterator arithmetic below, which would start before the beginning of a shorter
    // list.
    ASSERT_GE(all.size(), tail.size());
    EXPECT_EQ(Lines(all.end() - std::ptrdiff_t(tail.size()), all.end()), tail);
    // The long line takes an empty entry and one per piece.
    EXPECT_EQ(value(lines, "CommandText.Items.Strings(1)"), "");
    // Entry 3 is the second piece of the long line, the 20 x's that didn't fit into the first.
    // Double quotes need no special spelling.
    EXPECT_EQ(value(lines, "CommandText.Items.Strings(3)"), "'xxxxxxxxxxxxxxxxxxxx \"done\"'");
    EXPECT_EQ(value(lines, "CommandText.Items.Strings(4)"), "'site nuke '#39'x'#39' 3 #hash'");

    h.recreate();
    EXPECT_TRUE(h.dialogs().errors().isEmpty()) << h.dialogs().errors().join("\n").toStdString();
    EXPECT_EQ(h->geometry(), QRect(250, 150, 700, 520));
    // The old pointer belonged to the window that recreate() replaced, so the bar has to be
    // fetched again.
    bar = h->OutLookBar;
    EXPECT_EQ(bar->Color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(bar->GroupFont().family(), "Arial");
    EXPECT_EQ(bar->GroupFont().pixelSize(), 13);
    EXPECT_TRUE(bar->GroupFont().bold());
    EXPECT_EQ(bar->GroupFontColor(), QColor(Qt::red));
    EXPECT_TRUE(bar->ItemFont().italic());
    EXPECT_EQ(bar->ItemFontColor(), QColor(Qt::yellow));
    EXPECT_EQ(bar->barWidth(), 200);
    // An ASSERT, since the lines below reach into groups 0 and 1.
    ASSERT_EQ(bar->groupCount(), designGroups - 1);
    EXPECT_EQ(bar->group(0)->Caption(), "object list");
    EXPECT_EQ(bar->group(1)->IconType(), aotLargeIcon);
    EXPECT_EQ(bar->group(0)->item(0)->Caption(), QString(70, 'c') + "'");
    // The second item wasn't touched. Its link is stored as a component name and has to lead to
    // that component in the new window.
    EXPECT_EQ(bar->group(0)->item(1)->StoredItem()->objectName(), "itmLogoff");
    EXPECT_EQ(bar->ActiveGroupIndex(), 1);
    // The five entries are joined back into the three lines the user had, without the empty head
    // showing up as a line of its own.
    EXPECT_EQ(historyOf(h.form()), history);
    EXPECT_EQ(h->Memo->font().family(), "Courier New");
    EXPECT_EQ(h->Memo->font().pixelSize(), 14);
    EXPECT_EQ(h->Memo->fontColor(), QColor(Qt::blue));
    EXPECT_EQ(h->Memo->Color(), ColorToQColor(clYellow));

    // Saved again unchanged, the entries are the same.
    ASSERT_TRUE(h.close());
    EXPECT_EQ(stored(), lines);
}

TEST(MainWindowSettings, DefaultColoursAreNotStoredSoTheDesignReturns) {
    FormHarness h;
    // Both colours are the defaults of their properties, and a property that has its default value
    // isn't written.
    h->OutLookBar->setColor(ColorToQColor(clBtnFace));
    h->Memo->setColor(ColorToQColor(clWindow));
    ASSERT_TRUE(h.close());
    const Lines lines = stored();
    EXPECT_FALSE(hasPrefix(lines, "OutLookBar.Color"));
    EXPECT_FALSE(hasPrefix(lines, "Memo.Color"));
    h.recreate();
    // With no line stored, each component keeps the colour its design gives it. For the bar that
    // is gray, which differs from the property's default; for the pane it is the default itself.
    EXPECT_EQ(h->OutLookBar->Color(), QColor(128, 128, 128)) << "the bar comes back gray";
    EXPECT_EQ(h->Memo->Color(), ColorToQColor(clWindow));
}

TEST(MainWindowSettings, ABarWithoutGroupsStartsWithTheDesignGroups) {
    FormHarness h;
    const int designGroups = h->OutLookBar->groupCount();
    h->OutLookBar->clearGroups();
    ASSERT_TRUE(h.close());
    const Lines lines = stored();
    EXPECT_EQ(value(lines, "OutLookBar.Groups"), "<>");
    // The line for an empty bar is "OutLookBar.Groups=<>", with the equals sign right after the
    // name, so this prefix matches only entries of single groups.
    EXPECT_FALSE(hasPrefix(lines, "OutLookBar.Groups<"));
    h.recreate();
    // A stored empty collection doesn't give an empty bar: the new window shows the design's
    // groups.
    EXPECT_EQ(h->OutLookBar->groupCount(), designGroups);
}

TEST(MainWindowSettings, StoredLinesApplyToAnyComponentAndOnesThatDoNotFitAreTold) {
    FormHarness h(false);
    h.destroy();
    // Erased only after the window is gone, because destroying a window can itself save its
    // settings and would fill the section again.
    TRegIniFile(kSettings).EraseSection("TfrmMain");
    // Two of these lines don't fit: OutLookBar has no property Colr, and 12 isn't a string for a
    // font name. The others are valid by themselves, which shows how far one bad line reaches.
    storeLines({"Label7.Caption='- GAMMA -'", "OutLookBar.Width=180", "OutLookBar.Colr=clRed",
                "CommandText.Items.Strings(0)='site who'", "Memo.Color=clYellow", "Memo.Font.Name=12"});
    const Lines before = stored();
    h.create();
    EXPECT_EQ(h->Label7->text(), "- GAMMA -") << "a component not in the store's list";
    EXPECT_EQ(historyOf(h.form()), QStringList{"site who"});
    // The valid width of 180 is lost along with the bad line, so the bar keeps the design's 150.
    // Label7 and CommandText have no bad line and aren't affected.
    EXPECT_EQ(h->OutLookBar->barWidth(), 150) << "the bar's lines are passed over whole";
    EXPECT_EQ(h->OutLookBar->Color(), QColor(128, 128, 128));
    // The same rule for the pane: its yellow was valid, but Memo.Font.Name was not.
    EXPECT_EQ(h->Memo->Color(), ColorToQColor(clWindow));
    // The message isn't there as soon as create() returns, so the test waits for it. The extra
    // round of events after it gives a second box the chance to appear, which the exact comparison
    // would then catch.
    EXPECT_TRUE(waitUntil([&] { return !h.dialogs().errors().isEmpty(); }));
    pumpEvents();
    // The errors of both components come together in one box, one per line and in stored order.
    EXPECT_EQ(h.dialogs().errors(),
              QStringList{ErrorBoxText("Error reading OutLookBar.Colr: Property does not exist\n"
                                       "Error reading Memo.Font.Name: Invalid property value")});
    EXPECT_EQ(stored(), before) << "the restore deletes nothing";
}

TEST(MainWindowSettings, AnItemBoundToAComponentThatIsNoStoredItemLeavesTheBarAsDesigned) {
    FormHarness h(false);
    const int designGroups = h->OutLookBar->groupCount();
    const QString designCaption = h->OutLookBar->group(0)->Caption();
    h.destroy();
    // As in the test above, the section is cleared after the destruction, so only the three lines
    // below are in the store.
    TRegIniFile(kSettings).EraseSection("TfrmMain");
    // Label7 is a real component of the window but not a stored item, so the name can be found and
    // still doesn't fit the property.
    storeLines({"OutLookBar.Width=180", "OutLookBar.Groups<item(0)>.Caption='Mine'",
                "OutLookBar.Groups<item(0)>.Items<item(0)>.StoredItem=Label7"});
    h.create();
    // Width and caption were valid, yet neither is applied: one bad link leaves the whole bar as
    // designed.
    EXPECT_EQ(h->OutLookBar->barWidth(), 150);
    ASSERT_EQ(h->OutLookBar->groupCount(), designGroups);
    EXPECT_EQ(h->OutLookBar->group(0)->Caption(), designCaption);
    EXPECT_TRUE(waitUntil([&] { return !h.dialogs().errors().isEmpty(); }));
    // The message counts groups and items in square brackets, Groups[0].Items[0], where the stored
    // name has Groups<item(0)>.Items<item(0)>.
    EXPECT_EQ(h.dialogs().errors(),
              QStringList{ErrorBoxText(
                  "Error reading OutLookBar.Groups[0].Items[0].StoredItem: Invalid property value")});
}

TEST(MainWindowSettings, ASaveThatFailsAtCloseIsToldAndTriedAgainAtDestruction) {
    {
        FormHarness first;
        ASSERT_TRUE(first.close());
    }
    FormHarness h;
    const Lines old = stored();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(RegistryFilePath().c_str(), &db), SQLITE_OK);
    // The trigger refuses just one entry, and one that comes after all of the bar's. By then the
    // save has handled many entries, so only a save that is undone as a whole can leave the old
    // settings intact. The CAST is needed because SQLite never treats a text and a blob as equal.
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "CREATE TRIGGER refuse BEFORE INSERT ON key_values "
                  "WHEN NEW.name = CAST('CommandText.Width' AS BLOB) BEGIN SELECT RAISE(ABORT, 'full'); END",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    // A change that tells the new settings from the old ones: the history was empty before, so any
    // CommandText.Items entry must come from a later save.
    h->CommandText->addItem("site who");
    Lines whileShown;
    // Runs while the error box is up. It reads the store right after the failure and then removes
    // the trigger, so that the next save can succeed.
    h.dialogs().onNextDialog([&](const ShownDialog&) {
        whileShown = stored();
        sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr);
    });
    EXPECT_TRUE(h.close()) << "the close goes on";
    EXPECT_EQ(h.dialogs().errors(), QStringList{ErrorBoxText("Failed to set data for 'CommandText.Width'")});
    EXPECT_EQ(whileShown, old) << "the failed save left the old settings whole";
    // Closing doesn't try again by itself, even though the trigger is gone by now.
    EXPECT_FALSE(hasPrefix(stored(), "CommandText.Items"));
    // The second attempt happens here, and the history entry checked below can only come from it.
    h.destroy();
    sqlite3_close(db);
    EXPECT_EQ(value(stored(), "CommandText.Items.Strings(0)"), "'site who'") << "the destroy hook saved";
}
