// SPDX-License-Identifier: GPL-3.0-or-later
// The manual command line against the scripted server: Enter, choosing from the list,
// the history rules, the "Custom Commands" merge at start-up and the cut at close.
#include "CommandsFixture.h"
#include "platform/registry/RegIniFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QWheelEvent>

namespace {

struct Step {
    enum Kind { Type, Enter, Down, Open, Hover, Pick, Wheel, Restart } kind;
    const char* text = "";
};

struct LineCase {
    const char* name;
    bool connected;
    QStringList history;                                             // before the steps
    std::vector<std::pair<const char*, const char*>> customCommands; // read at the next start
    std::vector<Step> steps;
    std::vector<std::string> sent;
    QStringList historyAfter;
    QString field;
    int notices = 0;               // not-connected boxes
    const char* failing = nullptr; // a command the server refuses
    const char* editedDuringReply = nullptr;
};

const Step enter{Step::Enter};
Step type(const char* text) {
    return {Step::Type, text};
}
Step pick(const char* text) {
    return {Step::Pick, text};
}
const Step openList{Step::Open};
Step hover(const char* text) {
    return {Step::Hover, text};
}

QStringList numbered(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString("cmd%1").arg(i);
    return lines;
}

const LineCase kCases[] = {
    {"a typed command", true, {}, {}, {type("who"), enter}, {"SITE who"}, {"who"}, ""},
    {"an empty line", true, {}, {}, {enter}, {"SITE "}, {""}, ""},
    {"the same command twice",
     true,
     {"x"},
     {},
     {type("who"), enter, type("who"), enter},
     {"SITE who", "SITE who"},
     {"x", "who", "who"},
     ""},
    {"blanks kept", true, {}, {}, {type(" who  "), enter}, {"SITE  who  "}, {" who  "}, ""},
    {"an entry chosen in the list",
     true,
     {"site", "who", "x"},
     {},
     {pick("who")},
     {"SITE who"},
     {"site", "who", "x"},
     ""},
    {"an entry chosen with the arrow keys",
     true,
     {"who", "x"},
     {},
     {{Step::Down}},
     {"SITE who"},
     {"who", "x"},
     ""},
    {"Enter in the open list sends the typed line",
     true,
     {"a", "b"},
     {},
     {type("who"), openList, enter},
     {"SITE who"},
     {"a", "b", "who"},
     ""},
    {"Enter on an entry highlighted in the open list chooses it",
     true,
     {"a", "b"},
     {},
     {type("who"), openList, hover("b"), enter},
     {"SITE b"},
     {"a", "b"},
     ""},
    {"Enter in the open list while not connected",
     false,
     {"a"},
     {},
     {type("who"), openList, enter},
     {},
     {"a"},
     "who",
     1},
    {"the wheel chooses nothing", true, {"who", "x"}, {}, {{Step::Wheel}}, {}, {"who", "x"}, ""},
    {"no completion from the history",
     true,
     {"whois bob"},
     {},
     {type("who"), enter},
     {"SITE who"},
     {"whois bob", "who"},
     ""},
    {"Enter while not connected", false, {}, {}, {type("who"), enter}, {}, {}, "who", 1},
    {"a choice while not connected", false, {"who"}, {}, {pick("who")}, {}, {"who"}, "who", 1},
    {"a failing reply", true, {}, {}, {type("bad"), enter}, {"SITE bad"}, {}, "bad", 0, "SITE bad"},
    {"a failing reply to a choice",
     true,
     {"bad"},
     {},
     {pick("bad")},
     {"SITE bad"},
     {"bad"},
     "bad",
     0,
     "SITE bad"},
    {"the line as it reads after the reply",
     true,
     {},
     {},
     {type("slow"), enter},
     {"SITE slow"},
     {"edited"},
     "",
     0,
     nullptr,
     "edited"},
    {"a close with twelve entries", false, numbered(12), {}, {{Step::Restart}}, {}, numbered(10), ""},
    {"a close with ten entries", false, numbered(10), {}, {{Step::Restart}}, {}, numbered(10), ""},
    {"a custom command replaces its entry in place",
     false,
     {"a", "WHO=old", "b"},
     {{"who", "x"}},
     {{Step::Restart}},
     {},
     {"a", "who=x", "b"},
     ""},
    {"an empty custom command removes its entry",
     false,
     {"a", "WHO=old", "b"},
     {{"who", ""}},
     {{Step::Restart}},
     {},
     {"a", "b"},
     ""},
    {"a new custom command is appended",
     false,
     {"a"},
     {{"who", "x"}},
     {{Step::Restart}},
     {},
     {"a", "who=x"},
     ""},
    {"an entry without = never matches",
     false,
     {"who"},
     {{"who", "x"}},
     {{Step::Restart}},
     {},
     {"who", "who=x"},
     ""},
    {"only the first match is replaced",
     false,
     {"who=1", "WHO=2"},
     {{"who", "x"}},
     {{Step::Restart}},
     {},
     {"who=x", "WHO=2"},
     ""},
    {"a merged entry sends as it reads",
     true,
     {"WHO=old"},
     {{"who", "x"}},
     {{Step::Restart}, pick("who=x")},
     {"SITE who=x"},
     {"who=x"},
     ""},
};

class ManualCommandLine : public CommandsTest {
protected:
    QComboBox* line() { return h->CommandText; }

    QStringList history() {
        QStringList items;
        for (int i = 0; i < line()->count(); ++i)
            items << line()->itemText(i);
        return items;
    }

    // The centre of the entry's row in the open list.
    QPoint rowCentre(const char* text) {
        const int row = line()->findText(text, Qt::MatchExactly);
        EXPECT_GE(row, 0) << text;
        return line()->view()->visualRect(line()->model()->index(row, 0)).center();
    }

    void run(const Step& step, bool connected) {
        switch (step.kind) {
        case Step::Type:
            line()->setFocus();
            QTest::keyClicks(line(), step.text);
            break;
        case Step::Enter:
            // With the list open the keyboard goes to the list.
            QTest::keyClick(line()->view()->isVisible() ? static_cast<QWidget*>(line()->view()) : line(),
                            Qt::Key_Return);
            break;
        case Step::Down:
            line()->setFocus();
            QTest::keyClick(line(), Qt::Key_Down);
            break;
        case Step::Wheel: {
            const QPoint at = line()->rect().center();
            QWheelEvent wheel(at, line()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(line(), &wheel);
            break;
        }
        case Step::Open: {
            line()->showPopup();
            QAbstractItemView* view = line()->view();
            ASSERT_TRUE(waitUntil([view] { return view->isVisible(); }));
            break;
        }
        case Step::Hover:
            QTest::mouseMove(line()->view()->viewport(), rowCentre(step.text));
            break;
        case Step::Pick:
            run(openList, connected);
            QTest::mouseClick(line()->view()->viewport(), Qt::LeftButton, {}, rowCentre(step.text));
            break;
        case Step::Restart:
            h.recreate();
            if (connected) logIn();
            break;
        }
    }
};

} // namespace

TEST_F(ManualCommandLine, EdgeCases) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A window of its own: no settings and no custom commands from the case before.
        h.destroy();
        {
            TRegIniFile program("Kolvenbra");
            program.EraseSection("Settings");
            program.EraseSection("Custom Commands");
        }
        h.create();
        h.dialogs().clear();
        server.onLine = nullptr;
        line()->addItems(c.history);
        line()->setCurrentIndex(-1);
        for (const auto& [name, value] : c.customCommands)
            TRegIniFile("Kolvenbra").WriteString("Custom Commands", name, value);
        if (c.failing) server.on(c.failing, {"550 " + std::string(c.failing) + ": Permission denied.\r\n"});
        if (c.editedDuringReply) {
            server.onLine = [this, &c](const std::string& received) {
                if (received == "SITE slow") line()->setEditText(c.editedDuringReply);
            };
        }
        if (c.connected) logIn();
        for (const Step& step : c.steps)
            run(step, c.connected);
        if (c.connected) {
            EXPECT_EQ(takeSent(), c.sent);
        }
        EXPECT_EQ(history(), c.historyAfter);
        EXPECT_EQ(line()->currentText(), c.field);
        EXPECT_EQ(h.dialogs().messages().count(kNotConnected), c.notices);
        EXPECT_FALSE(line()->view()->isVisible());
        if (h->FTP->Connected()) h->FTP->Disconnect();
    }
}

TEST_F(ManualCommandLine, ShowsTenEntriesUnsortedAndLeavesInsertingToTheProgram) {
    EXPECT_EQ(line()->maxVisibleItems(), 10);
    EXPECT_EQ(line()->insertPolicy(), QComboBox::NoInsert);
    EXPECT_TRUE(line()->isEditable());
}
