// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of every kind of property, written and read back, and the reader's errors.
#include "Gadget.h"
#include "platform/streaming/ComponentReader.h"
#include "platform/streaming/ComponentWriter.h"
#include "platform/streaming/PropertyAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Searches for the CR LF pair, so a bare LF stays inside its line and shows up when the lines are
// compared. A tail without CR LF fails the expectation and is left out of the result. The break is
// needed there: npos + 2 wraps to 1, and the loop would search the same text for ever. Empty text
// gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The property lines of a gadget's rendering, without the two that are always there.
std::vector<std::string> body(const std::string& text) {
    // The lines have lost their CR LF but keep their indent, so the nesting depth is part of what
    // the callers compare.
    std::vector<std::string> lines = splitLines(text);
    EXPECT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "object G: TGadget");
    EXPECT_EQ(lines.back(), "end");
    std::vector<std::string> rest;
    // Starts after the header and stops before "end". Testing i + 1 < size avoids size - 1, which
    // would wrap on an empty vector. Whole lines are matched, two-space indent included, so "
    // Count = 7" and the deeper "Leaves = <>" of an item are kept.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        if (lines[i] != "  Count = 0" && lines[i] != "  Branches = <>") rest.push_back(lines[i]);
    return rest;
}

// Entries go in as they are, without an indent and with CR LF after each, so one entry may itself
// run over several lines, as the split strings in the spelling cases do. An empty list gives an
// object without properties.
std::string gadgetText(const std::vector<std::string>& properties) {
    std::string text = "object G: TGadget\r\n";
    for (const auto& p : properties)
        text += p + "\r\n";
    return text + "end\r\n";
}

// Turns the exception into a string that a case can compare. A read that succeeds gives "no
// error", which matches none of the expected messages, so a fault the reader overlooks fails the
// case. The gadget takes the values, and references such as Other are resolved under the root.
std::string readError(GadgetFixture& f, const std::string& text) {
    try {
        ReadComponentText(text, &f.g, &f.root);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

// One value and its notation, used in both directions: the lines are what the writer must produce,
// and the same text is then fed to the reader.
struct ValueCase {
    const char* name;
    // Takes the whole fixture and not just the gadget, because the reference case needs the
    // address of the fixture's other component.
    std::function<void(GadgetFixture&)> set;
    // In the form body() returns: indented, without CR LF, and without the two lines that are
    // always there.
    std::vector<std::string> lines;
};

// The longest text that still fits one quoted piece. It has to stand above the table, which builds
// expected lines from it: globals of one source file are initialised in the order they appear.
const std::string k64(64, 'a');

// A count of zero or less gives an empty string. repeat("AB", 32) makes the 64 digits that 32
// bytes of 0xAB take up on a full line of a data block.
std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A string is cut after 64 characters of its value, not of its notation: 63 letters and a tab fill
// the first piece, though the tab is written as #9, and the second tab opens the next one. Quotes
// and control characters leave the quoted part as decimal codes, while bytes from 0x80 up stay
// inside it. A colour without a name becomes a decimal number, 0x123456 giving 1193046. A data
// block breaks after 32 bytes, so the 33 bytes here put 01 on a line of its own.
const ValueCase kValueCases[] = {
    {"defaults write nothing", [](GadgetFixture&) {}, {}},
    {"negative integer", [](GadgetFixture& f) { f.g.Number = -11; }, {"  Number = -11"}},
    {"integer without default", [](GadgetFixture& f) { f.g.Count = 7; }, {"  Count = 7"}},
    {"named colour", [](GadgetFixture& f) { f.g.Color = clYellow; }, {"  Color = clYellow"}},
    {"system colour", [](GadgetFixture& f) { f.g.Color = clWindowText; }, {"  Color = clWindowText"}},
    {"unnamed colour", [](GadgetFixture& f) { f.g.Color = 0x123456; }, {"  Color = 1193046"}},
    {"enumeration", [](GadgetFixture& f) { f.g.Mode = 2; }, {"  Mode = gmAuto"}},
    {"boolean", [](GadgetFixture& f) { f.g.Active = true; }, {"  Active = True"}},
    {"set", [](GadgetFixture& f) { f.g.Options = goA | goC; }, {"  Options = [goA, goC]"}},
    {"quote", [](GadgetFixture& f) { f.g.Text = "Who's Online"; }, {"  Text = 'Who'#39's Online'"}},
    {"leading quote", [](GadgetFixture& f) { f.g.Text = "'x"; }, {"  Text = #39'x'"}},
    {"control characters", [](GadgetFixture& f) { f.g.Text = "a\tb\r\n"; }, {"  Text = 'a'#9'b'#13#10"}},
    {"zero byte", [](GadgetFixture& f) { f.g.Text = std::string("a\0b", 3); }, {"  Text = 'a'#0'b'"}},
    {"high bytes stay in quotes",
     [](GadgetFixture& f) { f.g.Text = "Caf\xE9 \x80"; },
     {"  Text = 'Caf\xE9 \x80'"}},
    {"hash sign", [](GadgetFixture& f) { f.g.Text = "#1 'x'"; }, {"  Text = '#1 '#39'x'#39"}},
    {"64 characters on one line", [](GadgetFixture& f) { f.g.Text = k64; }, {"  Text = '" + k64 + "'"}},
    {"65 characters in two pieces",
     [](GadgetFixture& f) { f.g.Text = k64 + "b"; },
     {"  Text = ", "    '" + k64 + "' +", "    'b'"}},
    {"130 characters in three pieces",
     [](GadgetFixture& f) { f.g.Text = k64 + k64 + "cd"; },
     {"  Text = ", "    '" + k64 + "' +", "    '" + k64 + "' +", "    'cd'"}},
    {"piece beginning with a quote",
     [](GadgetFixture& f) { f.g.Text = k64 + "'b"; },
     {"  Text = ", "    '" + k64 + "' +", "    #39'b'"}},
    {"codes count toward the piece",
     [](GadgetFixture& f) { f.g.Text = std::string(63, 'a') + "\t\tb"; },
     {"  Text = ", "    '" + std::string(63, 'a') + "'#9 +", "    #9'b'"}},
    {"string list",
     [](GadgetFixture& f) {
         // An empty string still takes a line, as '', or the list would come back one shorter. The
         // closing parenthesis follows the last string directly.
         f.g.Lines = {"who", "", "it's"};
     },
     {"  Lines.Strings = (", "    'who'", "    ''", "    'it'#39's')"}},
    {"long string in a list",
     [](GadgetFixture& f) {
         // A string too long for one piece leaves a line holding nothing but the indent, and its
         // pieces go one level deeper. That sets the pieces of one string, joined by +, apart from
         // the next string of the list.
         f.g.Lines = {k64 + "z", "x"};
     },
     {"  Lines.Strings = (", "    ", "      '" + k64 + "' +", "      'z'", "    'x')"}},
    {"short data block", [](GadgetFixture& f) { f.g.Blob = "\x01\x02\xFF"; }, {"  Blob = {0102FF}"}},
    {"data block of 32 bytes and more",
     [](GadgetFixture& f) { f.g.Blob = std::string(32, '\xAB') + "\x01"; },
     {"  Blob = {", "    " + repeat("AB", 32), "    01}"}},
    {"reference", [](GadgetFixture& f) { f.g.Buddy = &f.other; }, {"  Buddy = Other"}},
    {"held object by dotted path",
     [](GadgetFixture& f) {
         // Both members differ from the defaults in the TOutline description, 0 and clBlack, so
         // both are written. A Shape with its defaults writes no line at all, as the first case
         // shows.
         f.g.Shape = {3, clRed};
     },
     {"  Shape.Size = 3", "  Shape.Color = clRed"}},
};

} // namespace

// Goes through the table once per case: set, write, compare, read into a second fixture, write
// again. The first comparison pins the notation; the second shows that the reader understood it,
// since a value lost or changed on the way in would alter the second text.
TEST(ComponentText, EachValueHasItsNotationAndReadsBack) {
    for (const auto& c : kValueCases) {
        SCOPED_TRACE(c.name);
        GadgetFixture f;
        c.set(f);
        const std::string text = WriteComponentText(&f.g);
        EXPECT_EQ(body(text), c.lines);

        // A new fixture holds just the defaults, so whatever the second text shows beyond them
        // came from the reading.
        GadgetFixture fresh;
        ReadComponentText(text, &fresh.g, &fresh.root);
        std::string again = WriteComponentText(&fresh.g);
        // The reference names the fresh fixture's own component.
        EXPECT_EQ(again, text);
        // The text comparison can't tell the two fixtures apart, because both have a component
        // called Other. The pointers can: a reference left pointing into the first fixture would
        // fail here.
        if (f.g.Buddy) {
            EXPECT_EQ(fresh.g.Buddy, &fresh.other);
        }
    }
}

// An empty collection is written as <> at both depths, unlike the other properties, which vanish
// at their defaults. The last item's "end" carries the closing bracket.
TEST(ComponentText, CollectionsNestAndAlwaysAppear) {
    GadgetFixture f;
    EXPECT_EQ(WriteComponentText(&f.g), "object G: TGadget\r\n  Count = 0\r\n  Branches = <>\r\nend\r\n");

    // Three shapes of item: one with two leaves, one with a Kind but no leaves, and one with
    // nothing set. Kind 0, Index 0, an empty Caption and a null Target are left out, so the third
    // item shrinks to its "Leaves = <>" line.
    f.g.Branches = {
        {"Connection", 0, {{"LOGiN", 0, &f.other}, {"LOGOFF", 1, nullptr}}}, {"Users", 1, {}}, {}};
    const std::string expected = "object G: TGadget\r\n"
                                 "  Count = 0\r\n"
                                 "  Branches = <\r\n"
                                 "    item\r\n"
                                 "      Caption = 'Connection'\r\n"
                                 "      Leaves = <\r\n"
                                 "        item\r\n"
                                 "          Caption = 'LOGiN'\r\n"
                                 "          Target = Other\r\n"
                                 "        end\r\n"
                                 "        item\r\n"
                                 "          Caption = 'LOGOFF'\r\n"
                                 "          Index = 1\r\n"
                                 "        end>\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      Caption = 'Users'\r\n"
                                 "      Kind = bkSmall\r\n"
                                 "      Leaves = <>\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      Leaves = <>\r\n"
                                 "    end>\r\n"
                                 "end\r\n";
    const std::string text = WriteComponentText(&f.g);
    EXPECT_EQ(text, expected);

    GadgetFixture fresh;
    ReadComponentText(text, &fresh.g, &fresh.root);
    // Stops the test on a wrong count, because the next line indexes into the vector.
    ASSERT_EQ(fresh.g.Branches.size(), 3u);
    // A reference two collections deep is still resolved under the root that was passed in, and so
    // finds the fresh fixture's component.
    EXPECT_EQ(fresh.g.Branches[0].Leaves[0].Target, &fresh.other);
    EXPECT_EQ(WriteComponentText(&fresh.g), expected);
}

// The filter is asked by property name before a property is rendered. Keeping Shape or Branches
// keeps what is inside them, and refusing Lines drops the whole list although it holds a string.
TEST(ComponentText, AFilterRendersOnlyTheTopLevelPropertiesItKeeps) {
    GadgetFixture f;
    f.g.Text = "kept";
    f.g.Lines = {"left out"};
    f.g.Shape = {3, clRed};
    f.g.Branches = {{"Users", 1, {}}};
    std::vector<std::string> asked;
    // Records the questions as well as answering them, so the test can check which names were put
    // to the filter and not just what was rendered.
    const std::string text = WriteComponentText(&f.g, [&](QObject* c, const std::string& property) {
        EXPECT_EQ(c, &f.g);
        asked.push_back(property);
        return property == "Text" || property == "Branches" || property == "Shape";
    });
    EXPECT_EQ(body(text),
              (std::vector<std::string>{"  Text = 'kept'", "  Shape.Size = 3", "  Shape.Color = clRed",
                                        "  Branches = <", "    item", "      Caption = 'Users'",
                                        "      Kind = bkSmall", "      Leaves = <>", "    end>"}));
    // Held objects' and items' properties are not filtered, only the component's own.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "Caption"), 0);
    // A refused property is asked about once. This also shows that the zero for Caption doesn't
    // come from a filter that was never called.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "Lines"), 1);
}

// The two list-like kinds behave differently: items from the text are appended after those already
// there, while a string list is assigned as a whole. A caller who wants a collection replaced has
// to empty it first.
TEST(ComponentText, ReadingAddsToCollectionsAndReplacesLists) {
    GadgetFixture f;
    f.g.Branches = {{"Design", 0, {}}};
    f.g.Lines = {"old one", "old two"};
    ReadComponentText(gadgetText({"Branches = <item Caption = 'Read' end>", "Lines.Strings = ('new')"}), &f.g,
                      &f.root);
    ASSERT_EQ(f.g.Branches.size(), 2u);
    EXPECT_EQ(f.g.Branches[0].Caption, "Design");
    EXPECT_EQ(f.g.Branches[1].Caption, "Read");
    EXPECT_EQ(f.g.Lines, std::vector<std::string>{"new"});

    ReadComponentText(gadgetText({"Branches = <>"}), &f.g, &f.root);
    EXPECT_EQ(f.g.Branches.size(), 2u) << "an empty collection leaves the present items";
}

// Notations the writer doesn't produce but the reader takes: names in any case, free spacing, $
// for hexadecimal, doubled quotes, and an index after "item". $10 gives 16, and #65#$42'c' gives
// "ABc", since 65 and hexadecimal 42 are the codes of A and B. The number 65535 is 0x00FFFF, the
// value of clYellow.
TEST(ComponentText, ReaderAcceptsOtherSpellings) {
    struct Case {
        const char* line;
        // Looks at the gadget's field itself, so the result doesn't depend on the writer rendering
        // it correctly.
        std::function<bool(const Gadget&)> holds;
    } cases[] = {
        {"Number=5", [](const Gadget& g) { return g.Number == 5; }},
        {"      number   =   5", [](const Gadget& g) { return g.Number == 5; }},
        {"Number = $10", [](const Gadget& g) { return g.Number == 16; }},
        {"Number = -2147483648", [](const Gadget& g) { return g.Number == INT32_MIN; }},
        {"Color = 65535", [](const Gadget& g) { return g.Color == clYellow; }},
        {"Color = CLRED", [](const Gadget& g) { return g.Color == clRed; }},
        {"Mode = GMON", [](const Gadget& g) { return g.Mode == 1; }},
        {"Active = true", [](const Gadget& g) { return g.Active; }},
        {"Options = []", [](const Gadget& g) { return g.Options == 0; }},
        {"Options=[goB,goC]", [](const Gadget& g) { return g.Options == (goB | goC); }},
        {"Text = 'it''s'", [](const Gadget& g) { return g.Text == "it's"; }},
        {"Text = #65#$42'c'", [](const Gadget& g) { return g.Text == "ABc"; }},
        {"Text =\r\n 'ab' +\r\n\r\n 'cd' + #13", [](const Gadget& g) { return g.Text == "abcd\r"; }},
        {"Blob = {\r\n 0A0b\r\n ff }", [](const Gadget& g) { return g.Blob == "\x0A\x0B\xFF"; }},
        {"Buddy = other", [](const Gadget& g) { return g.Buddy && g.Buddy->objectName() == "Other"; }},
        {"shape.size = 4", [](const Gadget& g) { return g.Shape.Size == 4; }},
        {"Lines.Strings=(\r\n'a'\r\n'b')", [](const Gadget& g) { return g.Lines.size() == 2; }},
        {"Branches = <item [0] Caption = 'x' end>", [](const Gadget& g) { return g.Branches.size() == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GadgetFixture f;
        ReadComponentText(gadgetText({c.line}), &f.g, &f.root);
        EXPECT_TRUE(c.holds(f.g));
    }
}

// A message gives the component's name, then the dotted path to the property, with items numbered
// from 0. In the last case the empty first item counts as 0, so the fault lies in
// Branches[1].Leaves[0].Index. An unknown name and an unsuitable value have separate messages.
// 2147483648 is one more than a 32-bit int can hold, and gives the second.
TEST(ComponentText, PropertyErrorsNameComponentAndPath) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"Nmber = 1", "Error reading G.Nmber: Property does not exist"},
        {"Number = 'x'", "Error reading G.Number: Invalid property value"},
        {"Number = 2147483648", "Error reading G.Number: Invalid property value"},
        {"Number = 1.5", "Error reading G.Number: Invalid property value"},
        {"Number = gmOn", "Error reading G.Number: Invalid property value"},
        {"Color = clPink", "Error reading G.Color: Invalid property value"},
        {"Mode = gmNever", "Error reading G.Mode: Invalid property value"},
        {"Mode = 1", "Error reading G.Mode: Invalid property value"},
        {"Active = Yes", "Error reading G.Active: Invalid property value"},
        {"Options = [goA, goZ]", "Error reading G.Options: Invalid property value"},
        {"Options = goA", "Error reading G.Options: Invalid property value"},
        {"Text = 12", "Error reading G.Text: Invalid property value"},
        {"Text = ('x')", "Error reading G.Text: Invalid property value"},
        {"Lines.Strings = ('a' 1)", "Error reading G.Lines.Strings: Invalid property value"},
        {"Lines.Strings = 'a'", "Error reading G.Lines.Strings: Invalid property value"},
        {"Lines = ('a')", "Error reading G.Lines: Invalid property value"},
        {"Lines.Count = 1", "Error reading G.Lines.Count: Property does not exist"},
        {"Blob = 'x'", "Error reading G.Blob: Invalid property value"},
        {"Buddy = Nobody", "Error reading G.Buddy: Invalid property value"},
        {"Buddy = 'Other'", "Error reading G.Buddy: Invalid property value"},
        {"Shape = 3", "Error reading G.Shape: Invalid property value"},
        {"Shape.Sise = 3", "Error reading G.Shape.Sise: Property does not exist"},
        {"Number.Size = 3", "Error reading G.Number.Size: Property does not exist"},
        {"Branches = 1", "Error reading G.Branches: Invalid property value"},
        {"Branches = <item Captin = 'x' end>", "Error reading G.Branches[0].Captin: Property does not exist"},
        {"Branches = <item end item Leaves = <item Index = 'x' end> end>",
         "Error reading G.Branches[1].Leaves[0].Index: Invalid property value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GadgetFixture f;
        EXPECT_EQ(readError(f, gadgetText({c.line})), c.error);
    }
}

// A text is applied completely or not at all. In both texts the fault comes last, after a valid
// number and a valid item, so a reader that assigned values as it went along would leave those two
// behind.
TEST(ComponentText, TextWithAFaultChangesNothing) {
    const std::string texts[] = {
        gadgetText({"Number = 5", "Branches = <item Caption = 'x' end>", "Colr = clRed"}),
        gadgetText({"Number = 5", "Branches = <item Caption = 'x' end>", "Text = 'open"}),
    };
    for (const auto& text : texts) {
        GadgetFixture f;
        // One item is there beforehand, so the count tells the cases apart: 2 would mean that the
        // item from the text was added, 0 that the collection was emptied.
        f.g.Branches = {{"Design", 0, {}}};
        EXPECT_THROW(ReadComponentText(text, &f.g, &f.root), Exception);
        EXPECT_EQ(f.g.Number, 0);
        EXPECT_EQ(f.g.Branches.size(), 1u);
    }
}

// Shows the two steps of a read done separately: the constructor takes the text and leaves the
// gadget alone, and Apply() makes the changes. Between them the caller can empty a collection,
// which turns the appending into a replacement.
TEST(ComponentText, PreparedTextAppliesAfterTheCollectionIsEmptied) {
    GadgetFixture f;
    f.g.Branches = {{"Design", 0, {}}};
    TComponentReader reader(gadgetText({"Branches = <item Caption = 'Saved' end>"}), &f.g, &f.root);
    EXPECT_EQ(f.g.Branches.size(), 1u);
    // The name is matched without regard to case. Without this call Apply() would add to the old
    // item and the count would be 2.
    EXPECT_TRUE(ClearCollection(&f.g, "branches"));
    reader.Apply();
    ASSERT_EQ(f.g.Branches.size(), 1u);
    EXPECT_EQ(f.g.Branches[0].Caption, "Saved");
}

// Both helpers find a property by name and report failure through their result: an empty optional
// from one, false from the other. A boolean counts as an enumeration, with False and True as its
// names.
TEST(ComponentText, AnEnumerationIsNamedAndACollectionEmptiedByPropertyName) {
    GadgetFixture f;
    f.g.Mode = 1;
    EXPECT_EQ(EnumerationValueName(&f.g, "mode"), "gmOn");
    EXPECT_EQ(EnumerationValueName(&f.g, "Active"), "False");
    EXPECT_EQ(EnumerationValueName(&f.g, "Number"), std::nullopt) << "an integer is no enumeration";
    EXPECT_EQ(EnumerationValueName(&f.g, "Missing"), std::nullopt);
    // The other component is a plain QObject that was never given a class name, so there is no
    // description in which to look for Mode.
    EXPECT_EQ(EnumerationValueName(&f.other, "Mode"), std::nullopt) << "no description";

    f.g.Branches = {{"a", 0, {}}};
    // Lines is a vector too, but it is described as a string list and not as a collection, so it
    // is refused like the dotted path and the unknown name after it.
    EXPECT_FALSE(ClearCollection(&f.g, "Lines"));
    EXPECT_FALSE(ClearCollection(&f.g, "Shape.Size"));
    EXPECT_FALSE(ClearCollection(&f.g, "Nothing"));
    // The three refusals must not have touched the one real collection.
    EXPECT_EQ(f.g.Branches.size(), 1u);
    EXPECT_TRUE(ClearCollection(&f.g, "Branches"));
    EXPECT_TRUE(f.g.Branches.empty());
}
