// SPDX-License-Identifier: GPL-3.0-or-later
// The save's walk over a rendered text: which lines become which entries.
#include "persistence/SettingsWalk.h"

#include <gtest/gtest.h>

namespace {

// Ends every line in CRLF, the last one included, so the test cases can be written as plain lists
// of lines.
std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

// Finds components X (listing props) and Y (listing Color); others are passed over.
TFlattenedSettings walk(const std::vector<std::string>& lines, std::vector<std::string> props = {"Color"}) {
    // The callback decides by component name. A target carries the name to put before the entries,
    // the listed properties, a prefix for side file sections and a callback for properties the
    // text left out, which is unused here. nullopt means the component isn't saved.
    return FlattenSettings(crlf(lines), [props](const std::string& name) -> std::optional<TWalkTarget> {
        if (name == "X") return TWalkTarget{"X", props, "frmMain.X.", nullptr};
        if (name == "Y") return TWalkTarget{"Y", {"Color"}, "frmMain.Y.", nullptr};
        return std::nullopt;
    });
}

using Lines = std::vector<std::string>;

} // namespace

TEST(SettingsWalk, EachKindOfPropertyFlattens) {
    // In the entries the blanks around the equals sign are gone. Continuations count from 1 and
    // put the @ before the last part of the name, as in X.Groups<item(0)>.@Caption1. A long list
    // element uses up several numbers: an empty entry 0 for its head, then 1 and 2 for its pieces.
    // Items are counted even if they write nothing, so the second of two can be item(1) with no
    // item(0) stored.
    struct Case {
        const char* name;
        // Names are matched in any letter case, and a listed name also covers what lies below it:
        // "Font" takes in Font.Name and Font.Style, "Items" takes in Items.Strings.
        std::vector<std::string> props;
        // A property that isn't listed has to be skipped with all its lines. Otherwise the Color
        // inside an unlisted collection, or the word Color in a string, would be taken for the
        // component's own.
        Lines text;
        // A nested component's lines belong to its own header, not to the one around it: Y is
        // saved as Y.Color although it stands inside X, and Z, which the callback doesn't know,
        // leaves no entry.
        Lines entries;
    } cases[] = {
        {"simple values",
         {"Width", "Font"},
         {"object X: TX", "  Width = 150", "  Font.Name = 'Terminal'", "  Font.Style = []", "end"},
         {"X.Width=150", "X.Font.Name='Terminal'", "X.Font.Style=[]"}},
        {"letter case of the listed name",
         {"width"},
         {"object X: TX", "  Width = 150", "end"},
         {"X.Width=150"}},
        {"long string continues with @ entries",
         {"Hint"},
         {"object X: TX", "  Hint = ", "    'first piece' +", "    #39'second'", "  Width = 1", "end"},
         {"X.Hint=@", "X.@Hint1='first piece' +", "X.@Hint2=#39'second'"}},
        {"list",
         {"Items"},
         {"object X: TX", "  Items.Strings = (", "    'who'", "    ''", "    'it'#39's')", "end"},
         {"X.Items.Strings(0)='who'", "X.Items.Strings(1)=''", "X.Items.Strings(2)='it'#39's'"}},
        {"long list element takes several entries",
         {"Items"},
         {"object X: TX", "  Items.Strings = (", "    ", "      'aaaa' +", "      'bb')", "end"},
         {"X.Items.Strings(0)=", "X.Items.Strings(1)='aaaa' +", "X.Items.Strings(2)='bb'"}},
        {"collections with item prefixes",
         {"Groups"},
         {"object X: TX", "  Groups = <", "    item", "      Caption = 'Connection'", "      Items = <",
          "        item", "          Caption = 'LOGiN'", "        end", "        item", "          Tag = 0",
          "        end>", "    end", "    item", "      Caption = 'Users'", "      Items = <>", "    end>",
          "end"},
         {"X.Groups<item(0)>.Caption='Connection'", "X.Groups<item(0)>.Items<item(0)>.Caption='LOGiN'",
          "X.Groups<item(0)>.Items<item(1)>.Tag=0", "X.Groups<item(1)>.Caption='Users'",
          "X.Groups<item(1)>.Items=<>"}},
        {"an item with nothing to write counts",
         {"Groups"},
         {"object X: TX", "  Groups = <", "    item", "    end", "    item", "      Tag = 1", "    end>",
          "end"},
         {"X.Groups<item(1)>.Tag=1"}},
        {"empty collection", {"Groups"}, {"object X: TX", "  Groups = <>", "end"}, {"X.Groups=<>"}},
        {"long string inside an item",
         {"Groups"},
         {"object X: TX", "  Groups = <", "    item", "      Caption = ", "        'aaa' +", "        'b'",
          "    end>", "end"},
         {"X.Groups<item(0)>.Caption=@", "X.Groups<item(0)>.@Caption1='aaa' +",
          "X.Groups<item(0)>.@Caption2='b'"}},
        {"short data block stays on its line",
         {"Data"},
         {"object X: TX", "  Data = {0102}", "end"},
         {"X.Data={0102}"}},
        {"unlisted multi-line properties are passed over whole",
         {"Color"},
         {"object X: TX", "  Hint = ", "    'Color = clRed' +", "    'x'", "  Items.Strings = (",
          "    'Color')", "  Groups = <", "    item", "      Color = clBlue", "    end>", "  Color = clGray",
          "end"},
         {"X.Color=clGray"}},
        {"the word object in a value does not end the range",
         {"Groups", "Width"},
         {"object X: TX", "  Groups = <", "    item", "      Caption = 'object list'", "    end>",
          "  Width = 9", "end"},
         {"X.Groups<item(0)>.Caption='object list'", "X.Width=9"}},
        {"components not listed, and nested ones, by their own header",
         {"Color"},
         {"object frmMain: TfrmMain", "  Color = clRed", "  object X: TX", "    Color = clGreen",
          "    object Z: TZ", "      Color = clBlue", "    end", "    object Y: TY", "      Color = clLime",
          "    end", "  end", "end"},
         {"X.Color=clGreen", "Y.Color=clLime"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.text, c.props).entries, c.entries);
    }
}

TEST(SettingsWalk, ValuesAreCutTo255Characters) {
    // Of the 300 digits the first 255 are kept. The limit applies to the value alone; the name
    // "X.Tag" isn't counted.
    const std::string value(300, '7');
    EXPECT_EQ(walk({"object X: TX", "  Tag = " + value, "end"}, {"Tag"}).entries,
              Lines{"X.Tag=" + std::string(255, '7')});
}

TEST(SettingsWalk, DataBlocksGoToTheSideFile) {
    // A block spread over several lines goes to the side file, unlike {0102} in the table above,
    // which stays in its entry.
    const TFlattenedSettings flat =
        walk({"object X: TX", "  Picture.Data = {", "    00FF", "    01}", "  Width = 3", "end"},
             {"Picture", "Width"});
    // The {} after the name marks the value as a section name, made of the target's prefix
    // "frmMain.X." and the property "Picture.Data". The walk goes on after the block, so Width
    // still follows.
    EXPECT_EQ(flat.entries, (Lines{"X.Picture.Data{}=frmMain.X.Picture.Data", "X.Width=3"}));
    ASSERT_EQ(flat.blocks.size(), 1u);
    EXPECT_EQ(flat.blocks[0].section, "frmMain.X.Picture.Data");
    // The lines are stored without their indent and without the closing brace.
    EXPECT_EQ(flat.blocks[0].lines, (Lines{"00FF", "01"}));
}

TEST(SettingsWalk, ListedEnumerationsTheTextLeftOutAreStoredByName) {
    // Records which properties the walk asks about, so the test can also show that Width is not
    // among them.
    std::vector<std::string> asked;
    const TFlattenedSettings flat =
        FlattenSettings(crlf({"object X: TX", "  Width = 3", "end"}), [&](const std::string&) {
            // The last member is asked for the value of a listed property that has no line in the
            // text. Here Width has one, so only Visible and Caption are left to ask for.
            return TWalkTarget{"X", {"Width", "Visible", "Caption"}, "", [&](const std::string& prop) {
                                   asked.push_back(prop);
                                   // An answer becomes an entry, while nullopt stores nothing, so
                                   // Caption leaves no trace in the result.
                                   return prop == "Visible" ? std::optional<std::string>("True")
                                                            : std::nullopt;
                               }};
        });
    // The entry that was asked for comes after the one from the text.
    EXPECT_EQ(flat.entries, (Lines{"X.Width=3", "X.Visible=True"}));
    // The questions come in the order of the property list, once for each property.
    EXPECT_EQ(asked, (Lines{"Visible", "Caption"}));
}
