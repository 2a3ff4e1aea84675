// SPDX-License-Identifier: GPL-3.0-or-later
// The manual command line against the scripted server: Enter, choosing from the list,
// the history rules, the "Custom Commands" merge at start-up and the cut at close.
#include "CommandsFixture.h"
#include "platform/registry/RegIniFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QWheelEvent>

namespace {

// One action of the operator, carried out by run(). The text matters to Type, Hover and Pick; the
// other kinds ignore it.
struct Step {
    enum Kind { Type, Enter, Down, Open, Hover, Pick, Wheel, Restart } kind;
    const char* text = "";
};

// One row of the table: the state before the steps, the steps, and what must be true after them.
// Members a row leaves out keep their defaults, so a row without field expects an empty edit line
// and one without notices expects no not-connected box.
struct LineCase {
    const char* name;
    bool connected = false;
    QStringList history;                                             // before the steps
    std::vector<std::pair<const char*, const char*>> customCommands; // read at the next start
    std::vector<Step> steps;
    // Compared in connected cases only, and counted from the latest login, so after a Restart it
    // covers just what the new window sent.
    std::vector<std::string> sent;
    QStringList historyAfter;
    QString field;
    int notices = 0;               // not-connected boxes
    const char* failing = nullptr; // a command the server refuses
    // Put into the edit line when the server receives "SITE slow".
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

// Gives "cmd1" up to the count. The close cases use it to show which end is cut: of numbered(12),
// the entries left are numbered(10), so "cmd11" and "cmd12" are dropped.
QStringList numbered(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString("cmd%1").arg(i);
    return lines;
}

// The rows share a pattern. A typed line that succeeds is appended, even when it repeats an entry,
// and the field is cleared; a choice from the list is sent without being added again. If the reply
// fails or there is no connection, the history stays as it was and the text remains in the field
// for another try.
const LineCase kCases[] = {
    {.name = "a typed command",
     .connected = true,
     .steps = {type("who"), enter},
     .sent = {"SITE who"},
     .historyAfter = {"who"}},
    {.name = "an empty line", .connected = true, .steps = {enter}, .sent = {"SITE "}, .historyAfter = {""}},
    {.name = "the same command twice",
     .connected = true,
     .history = {"x"},
     .steps = {type("who"), enter, type("who"), enter},
     .sent = {"SITE who", "SITE who"},
     .historyAfter = {"x", "who", "who"}},
    {.name = "blanks kept",
     .connected = true,
     .steps = {type(" who  "), enter},
     .sent = {"SITE  who  "},
     .historyAfter = {" who  "}},
    {.name = "an entry chosen in the list",
     .connected = true,
     .history = {"site", "who", "x"},
     .steps = {pick("who")},
     .sent = {"SITE who"},
     .historyAfter = {"site", "who", "x"}},
    {.name = "an entry chosen with the arrow keys",
     .connected = true,
     .history = {"who", "x"},
     .steps = {{Step::Down}},
     .sent = {"SITE who"},
     .historyAfter = {"who", "x"}},
    {.name = "Enter in the open list sends the typed line",
     .connected = true,
     .history = {"a", "b"},
     .steps = {type("who"), openList, enter},
     .sent = {"SITE who"},
     .historyAfter = {"a", "b", "who"}},
    {.name = "Enter on an entry highlighted in the open list chooses it",
     .connected = true,
     .history = {"a", "b"},
     .steps = {type("who"), openList, hover("b"), enter},
     .sent = {"SITE b"},
     .historyAfter = {"a", "b"}},
    {.name = "Enter in the open list while not connected",
     .history = {"a"},
     .steps = {type("who"), openList, enter},
     .historyAfter = {"a"},
     .field = "who",
     .notices = 1},
    {.name = "the wheel chooses nothing",
     .connected = true,
     .history = {"who", "x"},
     .steps = {{Step::Wheel}},
     .historyAfter = {"who", "x"}},
    {.name = "no completion from the history",
     .connected = true,
     .history = {"whois bob"},
     .steps = {type("who"), enter},
     .sent = {"SITE who"},
     .historyAfter = {"whois bob", "who"}},
    {.name = "Enter while not connected", .steps = {type("who"), enter}, .field = "who", .notices = 1},
    {.name = "a choice while not connected",
     .history = {"who"},
     .steps = {pick("who")},
     .historyAfter = {"who"},
     .field = "who",
     .notices = 1},
    {.name = "a failing reply",
     .connected = true,
     .steps = {type("bad"), enter},
     .sent = {"SITE bad"},
     .field = "bad",
     .notices = 0,
     .failing = "SITE bad"},
    {.name = "a failing reply to a choice",
     .connected = true,
     .history = {"bad"},
     .steps = {pick("bad")},
     .sent = {"SITE bad"},
     .historyAfter = {"bad"},
     .field = "bad",
     .notices = 0,
     .failing = "SITE bad"},
    {.name = "the line as it reads after the reply",
     .connected = true,
     .steps = {type("slow"), enter},
     .sent = {"SITE slow"},
     .historyAfter = {"edited"},
     .notices = 0,
     .failing = nullptr,
     .editedDuringReply = "edited"},
    {.name = "a close with twelve entries",
     .history = numbered(12),
     .steps = {{Step::Restart}},
     .historyAfter = numbered(10)},
    {.name = "a close with ten entries",
     .history = numbered(10),
     .steps = {{Step::Restart}},
     .historyAfter = numbered(10)},
    {.name = "a custom command replaces its entry in place",
     .history = {"a", "WHO=old", "b"},
     .customCommands = {{"who", "x"}},
     .steps = {{Step::Restart}},
     .historyAfter = {"a", "who=x", "b"}},
    {.name = "an empty custom command removes its entry",
     .history = {"a", "WHO=old", "b"},
     .customCommands = {{"who", ""}},
     .steps = {{Step::Restart}},
     .historyAfter = {"a", "b"}},
    {.name = "a new custom command is appended",
     .history = {"a"},
     .customCommands = {{"who", "x"}},
     .steps = {{Step::Restart}},
     .historyAfter = {"a", "who=x"}},
    {.name = "an entry without = never matches",
     .history = {"who"},
     .customCommands = {{"who", "x"}},
     .steps = {{Step::Restart}},
     .historyAfter = {"who", "who=x"}},
    {.name = "only the first match is replaced",
     .history = {"who=1", "WHO=2"},
     .customCommands = {{"who", "x"}},
     .steps = {{Step::Restart}},
     .historyAfter = {"who=x", "WHO=2"}},
    {.name = "a merged entry sends as it reads",
     .connected = true,
     .history = {"WHO=old"},
     .customCommands = {{"who", "x"}},
     .steps = {{Step::Restart}, pick("who=x")},
     .sent = {"SITE who=x"},
     .historyAfter = {"who=x"}},
};

class ManualCommandLine : public CommandsTest {
protected:
    // Fetched from the window at each use, because a Restart step replaces the window and a kept
    // pointer would refer to the old combo box.
    QComboBox* line() { return h->CommandText; }

    // Reads the list entries in order, duplicates included. The text in the edit line is not part
    // of it.
    QStringList history() {
        QStringList items;
        for (int i = 0; i < line()->count(); ++i)
            items << line()->itemText(i);
        return items;
    }

    // The centre of the entry's row in the open list.
    QPoint rowCentre(const char* text) {
        // An exact match keeps "who" from finding "whois bob". A text that is missing gives -1 and
        // is reported here.
        const int row = line()->findText(text, Qt::MatchExactly);
        EXPECT_GE(row, 0) << text;
        // The rectangle is in viewport coordinates, which is why Hover and Pick send their mouse
        // events to the viewport and not to the view.
        return line()->view()->visualRect(line()->model()->index(row, 0)).center();
    }

    // Carries out one step on the live window. The connected flag matters to Restart alone; Pick
    // merely hands it on when it opens the list.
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
            // The test leaves no entry current, so the first Down lands on row 0: with the history
            // "who", "x" it sends "SITE who".
            QTest::keyClick(line(), Qt::Key_Down);
            break;
        case Step::Wheel: {
            const QPoint at = line()->rect().center();
            // An angle of -120 is one notch of a common wheel turned down, which would move an
            // ordinary combo box to its next entry.
            QWheelEvent wheel(at, line()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(line(), &wheel);
            break;
        }
        case Step::Open: {
            line()->showPopup();
            QAbstractItemView* view = line()->view();
            // Waits until the list is really shown, since Enter picks its target by the list's
            // visibility and the rows need their places before the mouse can reach them.
            ASSERT_TRUE(waitUntil([view] { return view->isVisible(); }));
            break;
        }
        case Step::Hover:
            // Moving without a click highlights the row, so that a following Enter chooses it and
            // not the typed line.
            QTest::mouseMove(line()->view()->viewport(), rowCentre(step.text));
            break;
        case Step::Pick:
            run(openList, connected);
            QTest::mouseClick(line()->view()->viewport(), Qt::LeftButton, {}, rowCentre(step.text));
            break;
        case Step::Restart:
            h.recreate();
            // The new window has no connection of its own. Logging in again also moves the mark
            // from which takeSent() counts.
            if (connected) logIn();
            break;
        }
    }
};

} // namespace

// The cases share one server and one harness, so each begins by clearing what the previous one
// left and ends by disconnecting.
TEST_F(ManualCommandLine, EdgeCases) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A window of its own: no settings and no custom commands from the case before.
        h.destroy();
        {
            // The old window is destroyed before this, because closing saves its history; erasing
            // first would let those entries come back.
            TRegIniFile program("Kolvenbra");
            program.EraseSection("Settings");
            program.EraseSection("Custom Commands");
        }
        h.create();
        h.dialogs().clear();
        // Removes the callback of an earlier case, which would otherwise go on changing the edit
        // line.
        server.onLine = nullptr;
        line()->addItems(c.history);
        // A combo box makes the first entry added to an empty list current. Resetting it empties
        // the field, so typed text stands alone and Down starts above the first row.
        line()->setCurrentIndex(-1);
        // Written after the window was created, so these are not merged until a Restart step
        // starts the next one.
        for (const auto& [name, value] : c.customCommands)
            TRegIniFile("Kolvenbra").WriteString("Custom Commands", name, value);
        if (c.failing) server.on(c.failing, {"550 " + std::string(c.failing) + ": Permission denied.\r\n"});
        if (c.editedDuringReply) {
            // The field changes after the line has gone out, which separates two texts: "SITE
            // slow" is what was sent, while "edited" is what the history must receive.
            server.onLine = [this, &c](const std::string& received) {
                if (received == "SITE slow") line()->setEditText(c.editedDuringReply);
            };
        }
        // Comes after the server is prepared and just before the steps, so that traffic from the
        // login is not counted as sent by them.
        if (c.connected) logIn();
        for (const Step& step : c.steps)
            run(step, c.connected);
        if (c.connected) {
            EXPECT_EQ(takeSent(), c.sent);
        }
        EXPECT_EQ(history(), c.historyAfter);
        EXPECT_EQ(line()->currentText(), c.field);
        // Counts boxes with exactly this text. A box with another message, such as one about a
        // refused command, does not affect the number.
        EXPECT_EQ(h.dialogs().messages().count(kNotConnected), c.notices);
        EXPECT_FALSE(line()->view()->isVisible());
        if (h->FTP->Connected()) h->FTP->Disconnect();
    }
}

// With NoInsert the combo box does not add a line on Enter by itself; otherwise an entry could
// appear twice, or appear although the command failed. The ten here limits the rows visible at
// once, not the entries held.
TEST_F(ManualCommandLine, ShowsTenEntriesUnsortedAndLeavesInsertingToTheProgram) {
    EXPECT_EQ(line()->maxVisibleItems(), 10);
    EXPECT_EQ(line()->insertPolicy(), QComboBox::NoInsert);
    EXPECT_TRUE(line()->isEditable());
}
