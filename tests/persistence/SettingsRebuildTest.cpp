// SPDX-License-Identifier: GPL-3.0-or-later
// The restore's rebuilding of a component's text from its stored lines.
#include "persistence/SettingsRebuild.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Lines = std::vector<std::string>;

// Expects each line, the last one too, to end in CRLF. The loop stops at the end of the text, so
// the final line break adds no empty line.
Lines splitLines(const std::string& text) {
    Lines lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TRebuiltText rebuild(const Lines& lines, const std::map<std::string, Lines>& side = {}) {
    // The callback stands in for the side file: it gets a section name and returns its lines. An
    // unknown section yields no lines, which is how a missing data block is played through below.
    return RebuildComponentText("X", "TX", lines, [&](const std::string& section) {
        auto it = side.find(section);
        return it == side.end() ? Lines{} : it->second;
    });
}

} // namespace

TEST(SettingsRebuild, TheBarExampleComesOutLineForLine) {
    // Shows two levels of nesting. The dotted prefixes turn into indented blocks, and a change of
    // item number closes one item and opens the next. The closing bracket is joined to the last
    // item's "end", so it can be placed only once a line outside the collection, or the end of the
    // input, is reached.
    const TRebuiltText r = RebuildComponentText(
        "OutLookBar", "TAutoOutLookBar",
        {"Width=150", "Groups<item(0)>.Caption='Connection'",
         "Groups<item(0)>.Items<item(0)>.Caption='LOGiN'", "Groups<item(0)>.Items<item(1)>.Caption='LOGOFF'",
         "Groups<item(1)>.Caption='User Management'", "ActiveGroupIndex=0"},
        [](const std::string&) { return Lines{}; });
    EXPECT_EQ(
        splitLines(r.text),
        (Lines{"object OutLookBar: TAutoOutLookBar", "  Width=150", "  Groups = <", "    item",
               "      Caption='Connection'", "      Items = <", "        item", "          Caption='LOGiN'",
               "        end", "        item", "          Caption='LOGOFF'", "        end>", "    end",
               "    item", "      Caption='User Management'", "    end>", "  ActiveGroupIndex=0", "end"}));
    // The inner Items collection isn't listed, although it was rebuilt too.
    EXPECT_EQ(r.collections, Lines{"Groups"});
}

TEST(SettingsRebuild, EachRuleRebuildsItsLines) {
    // The cases share some rules. A head "Hint=@" loses its @, and its continuations lose their
    // names and are indented two deeper. Numbers are dropped: list elements starting at 1 come out
    // like any others, and items 4 and 9 simply make two items. The parenthesis that ends a list
    // is joined to its last element, so it depends on the line that follows.
    struct Case {
        const char* name;
        Lines stored;
        Lines text; // between the header and "end"
    } cases[] = {
        {"simple lines as they are",
         {"Font.Name='Terminal'", "Groups=<>"},
         {"  Font.Name='Terminal'", "  Groups=<>"}},
        {"@ continuations under their head",
         {"Hint=@", "@Hint1='aaa' +", "@Hint2=#39'b'", "Width=3"},
         {"  Hint=", "    'aaa' +", "    #39'b'", "  Width=3"}},
        {"list elements",
         {"Items.Strings(0)='who'", "Items.Strings(1)='it'#39's'"},
         {"  Items.Strings = (", "    'who'", "    'it'#39's')"}},
        {"a list is closed before a line whose value holds (",
         {"Items.Strings(0)='a'", "Caption='(x)'"},
         {"  Items.Strings = (", "    'a')", "  Caption='(x)'"}},
        {"a long element rebuilt from its pieces",
         {"Items.Strings(1)='aaaa' +", "Items.Strings(2)='bb'"},
         {"  Items.Strings = (", "    'aaaa' +", "    'bb')"}},
        {"two collections one after the other",
         {"Groups<item(0)>.Caption='a'", "Panels<item(0)>.Text='b'", "Panels<item(1)>.Text='c'"},
         {"  Groups = <", "    item", "      Caption='a'", "    end>", "  Panels = <", "    item",
          "      Text='b'", "    end", "    item", "      Text='c'", "    end>"}},
        {"item numbers only separate items",
         {"Groups<item(4)>.Caption='a'", "Groups<item(9)>.Caption='b'"},
         {"  Groups = <", "    item", "      Caption='a'", "    end", "    item", "      Caption='b'",
          "    end>"}},
        {"continuations inside an item",
         {"Groups<item(0)>.Caption=@", "Groups<item(0)>.@Caption1='aaa' +", "Groups<item(0)>.@Caption2='b'"},
         {"  Groups = <", "    item", "      Caption=", "        'aaa' +", "        'b'", "    end>"}},
        {"data block from the side file",
         {"Picture.Data{}=frmMain.X.Picture.Data"},
         {"  Picture.Data= {", "    00FF", "    01}"}},
        {"data block whose section is missing", {"Picture.Data{}=nowhere"}, {"  Picture.Data= {}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lines expected{"object X: TX"};
        expected.insert(expected.end(), c.text.begin(), c.text.end());
        expected.push_back("end");
        EXPECT_EQ(splitLines(rebuild(c.stored, {{"frmMain.X.Picture.Data", {"00FF", "01"}}}).text), expected);
    }
}

TEST(SettingsRebuild, OnlyTopLevelCollectionsAreNotedForEmptying) {
    // Three lines, two names: Items lies inside a Groups item and isn't noted, Panel.Buttons
    // counts as top level in spite of its dot, and the closing Groups=<> adds no second Groups.
    const TRebuiltText r =
        rebuild({"Groups<item(0)>.Items<item(0)>.Tag=1", "Panel.Buttons<item(0)>.Tag=2", "Groups=<>"});
    EXPECT_EQ(r.collections, (Lines{"Groups", "Panel.Buttons"}));
}
