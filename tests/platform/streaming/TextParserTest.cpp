// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing the text form: its structure, and the errors of text that does not parse.
#include "platform/streaming/TextParser.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

namespace {

// Feeds small form texts to ParseComponentText and checks either the tree of objects, properties
// and values it returns or the message of the Exception it throws. The error tests go through
// parseError, which turns a throw into its message and a normal return into "no error", so a text
// accepted by mistake fails the comparison. In the tree, properties, list entries, collection
// items and child objects are read by position and must keep the order of the text. Lines are
// counted from 1.
std::string parseError(const std::string& text) {
    try {
        ParseComponentText(text);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

} // namespace

TEST(TextParser, ReadsObjectsPropertiesAndValues) {
    const TTextObject o = ParseComponentText("object frmMain: TfrmMain\r\n"
                                             "  Left = 203\r\n"
                                             "  Font.Style = [fsBold, fsItalic]\r\n"
                                             "  Items.Strings = (\r\n"
                                             "    'who'\r\n"
                                             "    7)\r\n"
                                             "  Groups = <\r\n"
                                             "    item\r\n"
                                             "      Items = <>\r\n"
                                             "    end>\r\n"
                                             "  Data = {00FF}\r\n"
                                             "  object Memo: TMemo\r\n"
                                             "    Color = clYellow\r\n"
                                             "  end\r\n"
                                             "end\r\n"
                                             "anything after the object is not read");
    EXPECT_EQ(o.name, "frmMain");
    EXPECT_EQ(o.className, "TfrmMain");
    // Only the properties of frmMain itself count here: Items belongs to the collection item and
    // Color to the child Memo. The check is an ASSERT because the indexes used below would run
    // past the end of a shorter vector.
    ASSERT_EQ(o.properties.size(), 5u);
    EXPECT_EQ(o.properties[0].path, "Left");
    EXPECT_EQ(o.properties[0].value.integer, 203);
    EXPECT_EQ(o.properties[1].path, "Font.Style");
    EXPECT_EQ(o.properties[1].value.names, (std::vector<std::string>{"fsBold", "fsItalic"}));
    const TTextValue& list = o.properties[2].value;
    // A list may mix kinds: its first entry is a string and its second an integer, each a value
    // with its own kind.
    ASSERT_EQ(list.kind, TTextValue::List);
    ASSERT_EQ(list.list.size(), 2u);
    EXPECT_EQ(list.list[0].text, "who");
    EXPECT_EQ(list.list[1].kind, TTextValue::Integer);
    const TTextValue& groups = o.properties[3].value;
    ASSERT_EQ(groups.items.size(), 1u);
    // An empty <> still has the kind Collection, so it can be told from a list or a string that
    // holds nothing.
    EXPECT_EQ(groups.items[0].properties[0].value.kind, TTextValue::Collection);
    EXPECT_TRUE(groups.items[0].properties[0].value.items.empty());
    // The length is given because the first byte is zero: without it the constructor would stop
    // there and the expected string would be empty.
    EXPECT_EQ(o.properties[4].value.text, std::string("\0\xFF", 2));
    // Data stands on the eleventh line of the text, counting the lines inside the list and the
    // collection. Each CR LF pair counts as one line end.
    EXPECT_EQ(o.properties[4].line, 11);
    ASSERT_EQ(o.children.size(), 1u);
    EXPECT_EQ(o.children[0].name, "Memo");
    EXPECT_EQ(o.children[0].properties[0].value.text, "clYellow");
}

TEST(TextParser, ErrorsTellTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "'object' expected on line 1"},
        {"\r\n\r\nthing X: TX\r\nend", "'object' expected on line 3"},
        {"object : TX\r\nend", "Identifier expected on line 1"},
        {"object X: TX\r\n  Left 1\r\nend", "'=' expected on line 2"},
        {"object X: TX\r\n  Left = 1\r\n", "'end' expected on line 3"},
        {"object X: TX\r\n  Left = \r\n", "Invalid property value on line 3"},
        {"object X: TX\r\n  Left = = 1\r\nend", "Invalid property value on line 2"},
        {"object X: TX\r\n  Left = 99999999999999999999\r\nend",
         "'99999999999999999999' is not a valid number on line 2"},
        {"object X: TX\r\n  Caption = 'open\r\nend", "Unterminated string on line 2"},
        {"object X: TX\r\n  Caption = 'a' + 1\r\nend", "String expected on line 2"},
        {"object X: TX\r\n  Caption = #300\r\nend", "Invalid string constant on line 2"},
        {"object X: TX\r\n  Caption = #\r\nend", "Invalid string constant on line 2"},
        {"object X: TX\r\n  Style = [fsBold fsItalic]\r\nend", "']' expected on line 2"},
        {"object X: TX\r\n  Style = [1]\r\nend", "Identifier expected on line 2"},
        {"object X: TX\r\n  Items.Strings = (\r\n    'a'\r\n", "')' expected on line 4"},
        {"object X: TX\r\n  Groups = <\r\n    Caption = 'x'\r\n  end>\r\nend", "'item' expected on line 3"},
        {"object X: TX\r\n  Groups = <\r\n    item\r\n      Caption = 'x'\r\n", "'end' expected on line 5"},
        {"object X: TX\r\n  Data = {0G}\r\nend", "Invalid binary value on line 2"},
        {"object X: TX\r\n  Data = {012}\r\nend", "Invalid binary value on line 2"},
        {"object X: TX\r\n  Data = {\r\n    00\r\n", "Invalid binary value on line 4"},
        {"object X: TX\r\n  object Y: TY\r\n    Left = 1\r\nend", "'end' expected on line 4"},
    };
    for (const auto& c : cases) {
        // All the cases share one EXPECT line, so the trace is what tells which text failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseError(c.text), c.error);
    }
}

TEST(TextParser, DeepNestingIsAnErrorNotACrash) {
    const std::string text = "object X: TX\r\n  Items.Strings = " + std::string(100000, '(') + "\r\nend";
    EXPECT_EQ(parseError(text), "Nesting too deep on line 2");
}
