// SPDX-License-Identifier: GPL-3.0-or-later
// The input box and the save-file chooser a user sees: typed into and answered with real
// key events.
#include "platform/dialogs/QtDialogs.h"
#include "LiveDialog.h"
#include "WaitUntil.h"
#include "platform/dialogs/Application.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Filled while the box is open and checked after it has closed, when its widgets can no longer be
// asked.
struct Seen {
    QString title, prompt;
    bool masked = false;
    bool passwordStar = false;
};

// Runs the input box; while it is open, types keys into its field and ends with key.
QString answer(const QString& typed, Qt::Key key, bool masked, Seen& seen) {
    // InputBox blocks in an event loop of its own, so the typing is queued first and runs inside
    // that loop. The references stay valid because the call does not return before the box has
    // ended.
    QTimer::singleShot(0, [&] {
        // The timer may fire before the box has become the active modal widget.
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget* box = QApplication::activeModalWidget();
        auto* field = box->findChild<QLineEdit*>("InputBoxField");
        ASSERT_NE(field, nullptr);
        seen.title = box->windowTitle();
        seen.prompt = box->findChild<QLabel*>()->text();
        seen.masked = field->echoMode() == QLineEdit::Password;
        // 42 is the character code of the star.
        seen.passwordStar = field->styleSheet().contains("lineedit-password-character: 42");
        QTest::keyClicks(field, typed);
        // This key ends the box, so everything to be seen must have been read by now.
        QTest::keyClick(field, key);
    });
    return QtDialogs().InputBox("Kick User", "User to kick?", masked);
}

} // namespace

TEST(InputBox, OkGivesTheTextCancelGivesNothing) {
    const struct {
        const char* typed;
        Qt::Key key;
        const char* result;
    } cases[] = {{"bob", Qt::Key_Return, "bob"}, {"bob", Qt::Key_Escape, ""}, {"   ", Qt::Key_Enter, "   "}};
    // Return and the keypad's Enter both accept. Escape drops what was typed and gives an empty
    // text, and an accepted text keeps its blanks: three typed, three returned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Seen seen;
        EXPECT_EQ(answer(c.typed, c.key, false, seen), QString(c.result));
        EXPECT_EQ(seen.title, "Kick User");
        EXPECT_EQ(seen.prompt, "User to kick?");
        EXPECT_FALSE(seen.masked);
    }
}

TEST(InputBox, TakesAtMost255CharactersAndCanEchoStars) {
    Seen seen;
    // Of the 300 characters typed the field takes 255 and ignores the other 45. The box still
    // returns the real characters, as masking changes only what is shown.
    EXPECT_EQ(answer(QString(300, 'x'), Qt::Key_Return, true, seen), QString(255, 'x'));
    EXPECT_TRUE(seen.masked);
    EXPECT_TRUE(seen.passwordStar);
}

TEST(InputBox, APromptHoldingAnAmpersandShowsItAsTyped) {
    const QString prompt = "Put a&b in which group now?";
    // The first function opens the box and blocks, and the second acts on the box in the meantime.
    // It has to end the box, or the first would not return.
    whileOpen([&] { QtDialogs().InputBox("Change Group", prompt, false); },
              [&](QWidget* box) {
                  auto* label = box->findChild<QLabel*>();
                  ASSERT_NE(label, nullptr);
                  // As wide as the text with its "&": a mnemonic would have taken it away.
                  QLabel plain(prompt);
                  // Set explicitly so the comparison label cannot take the prompt for rich text.
                  plain.setTextFormat(Qt::PlainText);
                  plain.setFont(label->font());
                  EXPECT_EQ(label->sizeHint(), plain.sizeHint());
                  EXPECT_EQ(label->text(), prompt);
                  auto* field = box->findChild<QLineEdit*>("InputBoxField");
                  // A screen reader must be given the prompt as the field's name, with its
                  // ampersand too.
                  EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), prompt);
                  QTest::keyClick(field, Qt::Key_Escape);
              });
}

TEST(SaveFileChooser, OpensOnTheProposedNameAndGivesTheChosenPath) {
    QTemporaryDir folder;
    const QString proposed = folder.filePath("zefrun-site-20261203-080509.txt");
    const struct {
        const char* name;
        const char* typed; // replaces the proposed name; nullptr keeps it
        Qt::Key key;
        QString result;
    } cases[] = {
        {"Enter keeps the proposed name", nullptr, Qt::Key_Return, proposed},
        {"a typed name", "mine.txt", Qt::Key_Return, folder.filePath("mine.txt")},
        {"Escape cancels", nullptr, Qt::Key_Escape, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString title, shownName, shownFolder;
        QString chosen;
        // What the checks need is copied into locals, since the chooser is gone when the call
        // returns.
        whileOpen([&] { chosen = QtDialogs().SaveFileName("Save Output", proposed, "Text files (*.txt)"); },
                  [&](QWidget* box) {
                      // These lookups rely on Qt's own file dialog; a native chooser would have no
                      // such widgets to find or type into.
                      auto* dialog = qobject_cast<QFileDialog*>(box);
                      ASSERT_NE(dialog, nullptr);
                      auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
                      ASSERT_NE(field, nullptr);
                      title = dialog->windowTitle();
                      shownName = field->text();
                      shownFolder = dialog->directory().absolutePath();
                      if (c.typed) {
                          // Selecting first makes the typed name replace the proposed one instead
                          // of being added to it.
                          field->selectAll();
                          QTest::keyClicks(field, c.typed);
                      }
                      QTest::keyClick(field, c.key);
                  });
        // A name typed without a folder, such as mine.txt, is completed with the folder the
        // chooser is showing. Escape gives a null string.
        EXPECT_EQ(chosen, c.result);
        EXPECT_EQ(title, "Save Output");
        EXPECT_EQ(shownName, "zefrun-site-20261203-080509.txt");
        EXPECT_EQ(shownFolder, QDir(folder.path()).absolutePath());
    }
}

TEST(SaveFileChooser, AnExistingFileIsReplacedOnlyAfterAYes) {
    QTemporaryDir folder;
    // An empty file is enough, as the question depends only on its being there.
    const QString existing = folder.filePath("old.txt");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // No (the default button, so Enter) goes back to the chooser, which Escape then
    // cancels; Yes (Space on it) takes the file.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "yes" : "no");
        QString question;
        // The steps are nested as the boxes are. The chooser blocks the test and the question
        // blocks the chooser, so each step is queued before the action that starts the next inner
        // loop.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(
                waitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            QWidget* chooser = QApplication::activeModalWidget();
            // Queued ahead of the Enter below, because that key press does not return until the
            // question has been answered. The chooser is captured by value, being a local of the
            // enclosing function.
            QTimer::singleShot(0, [&, chooser] {
                // The question is known by being another modal widget than the chooser.
                ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() != chooser; }));
                QWidget* ask = QApplication::activeModalWidget();
                question = ask->findChild<QLabel*>("qt_msgbox_label")->text();
                if (replace) {
                    QTest::keyClick(qobject_cast<QMessageBox*>(ask)->button(QMessageBox::Yes), Qt::Key_Space);
                } else {
                    QTest::keyClick(ask, Qt::Key_Return);
                    // After a No the chooser becomes active again only once the question has
                    // closed and its loop has unwound, so the Escape has to wait for that.
                    QTimer::singleShot(0, [chooser] {
                        ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == chooser; }));
                        QTest::keyClick(chooser, Qt::Key_Escape);
                    });
                }
            });
            QTest::keyClick(chooser->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
        });
        const QString chosen = QtDialogs().SaveFileName("Save Output", existing, "Text files (*.txt)");
        EXPECT_TRUE(question.contains("old.txt")) << question.toStdString();
        // Yes ends both boxes with the existing path; No followed by Escape gives the null string
        // of a cancelled chooser.
        EXPECT_EQ(chosen, replace ? existing : QString());
    }
}

// The answer is the index of a button: 0 for Trust, 1 for Cancel, which is also passed as the
// default. The cases go through the ways a user could end the box without meaning to trust. Only a
// click on the button or its mnemonic with Alt may give 0.
TEST(Question, OnlyTheTrustButtonItselfTrusts) {
    const QStringList buttons = {"&Trust", "Cancel"};
    const struct {
        const char* name;
        std::function<void(QWidget* box, QPushButton* trust)> act;
        int answer;
    } cases[] = {
        {"Enter", [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_Return); }, 1},
        {"keypad Enter",
         [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_Enter); }, 1},
        {"Enter on the focused Trust button",
         [](QWidget*, QPushButton* trust) {
             // Even with the focus on Trust, Enter must not trust, so that a habitual key press
             // cannot accept a certificate.
             trust->setFocus();
             QTest::keyClick(trust, Qt::Key_Return);
         },
         1},
        {"Escape", [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_Escape); },
         1},
        {"close box", [](QWidget* box, QPushButton*) { box->close(); }, 1},
        {"Trust clicked", [](QWidget*, QPushButton* trust) { QTest::mouseClick(trust, Qt::LeftButton); }, 0},
        {"T alone", [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_T); }, 1},
        {"Alt+T", [](QWidget* box, QPushButton*) { QTest::keyClick(box, Qt::Key_T, Qt::AltModifier); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -2, so an answer that was never assigned cannot pass for a real one.
        int answer = -2;
        whileOpen([&] { answer = QtDialogs().Ask("Unknown certificate", "Trust it?", buttons, 1); },
                  [&](QWidget* box) {
                      QPushButton* trust = buttonOf(box, "&Trust");
                      QPushButton* cancel = buttonOf(box, "Cancel");
                      ASSERT_TRUE(trust && cancel);
                      // The keyboard cases mean something only if Cancel starts out as both the
                      // default and the focused button.
                      EXPECT_TRUE(cancel->isDefault());
                      EXPECT_FALSE(trust->isDefault());
                      EXPECT_EQ(box->focusWidget(), cancel);
                      // An action such as T alone may leave the box open. It is then closed after
                      // half a second, and the answer is that of a cancelled box.
                      c.act(box, trust);
                      // A press that did not end the box leaves it open; end it so the run returns.
                      if (!waitUntil([box] { return !box->isVisible(); }, 500)) box->close();
                  });
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(Dialogs, ShowEveryTextAsItIsNeverAsMarkup) {
    // Holds a tag, an entity and an unclosed tag, each of which would change or vanish if read as
    // rich text.
    const QString text = "550 <b>denied</b> &amp; <i>5";
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"message", [&] { QtDialogs().ShowMessage(text); }},
        {"error", [&] { QtDialogs().ShowError("Zefrun", text); }},
        {"question",
         [&] {
             QtDialogs().Ask("Question", text, {"Yes", "No"}, 1);
         }},
        {"input prompt", [&] { QtDialogs().InputBox("Kick User", text, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        whileOpen(c.run, [&](QWidget* box) {
            QLabel* shown = nullptr;
            // A box can have several labels, so the one wanted is found by its full text.
            for (auto* label : box->findChildren<QLabel*>())
                if (label->text() == text) shown = label;
            ASSERT_NE(shown, nullptr);
            // The text of a label is returned as it was set even when it is drawn as markup, so
            // the match above is not enough and the format has to be checked.
            EXPECT_EQ(shown->textFormat(), Qt::PlainText);
            QTest::keyClick(box, Qt::Key_Escape);
        });
    }
}

TEST(FontChooser, AnAliasedFamilyKeepsItsNameUnlessAnotherFamilyIsChosen) {
    // The alias is not an installed family; Qt resolves it to the second name. The chooser
    // therefore opens on the resolved family and cannot tell by itself that the font had another
    // name.
    QFont::insertSubstitution("Zefrun Alias Mono", "DejaVu Sans Mono");
    QFont aliased("Zefrun Alias Mono");
    // A size in pixels leaves the point size at -1, so a point size of 20 afterwards can only come
    // from the chooser.
    aliased.setPixelSize(12);
    const struct {
        const char* name;
        const char* picked; // family picked in the chooser; none: only OK
        int pointSize;
        QString family, opened;
    } cases[] = {
        {"OK alone", nullptr, 0, "Zefrun Alias Mono", "DejaVu Sans Mono"},
        {"size changed", "DejaVu Sans Mono", 20, "Zefrun Alias Mono", "DejaVu Sans Mono"},
        {"other family", "DejaVu Serif", 20, "DejaVu Serif", "DejaVu Sans Mono"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, as ChooseFont writes its result into the font it is given.
        QFont font = aliased;
        QColor color(Qt::red);
        QString opened;
        bool chosen = false;
        whileOpen([&] { chosen = QtDialogs().ChooseFont(font, color); },
                  [&](QWidget* dialog) {
                      auto* chooser = dialog->findChild<QFontDialog*>();
                      ASSERT_NE(chooser, nullptr);
                      opened = chooser->currentFont().family();
                      // Picking the resolved family at 20 points counts as a change of size alone,
                      // so the alias is kept. Picking DejaVu Serif replaces the name.
                      if (c.picked) chooser->setCurrentFont(QFont(c.picked, c.pointSize));
                      auto* buttons = dialog->findChild<QDialogButtonBox*>();
                      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                  });
        EXPECT_TRUE(chosen);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(font.family(), c.family);
        if (c.picked) {
            EXPECT_EQ(font.pointSize(), c.pointSize);
        } else {
            // OK without a pick must give back an equal font, pixel size included, not one rebuilt
            // from the chooser's values.
            EXPECT_EQ(font, aliased);
        }
        EXPECT_EQ(color, QColor(Qt::red));
    }
}

TEST(FontChooser, EscapeWhereverTheFocusIsClosesItAndChangesNothing) {
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(12);
    const QFont before = font;
    QColor color(Qt::red);
    // Both flags start as the opposite of what is expected, so a step that never ran makes the
    // test fail.
    bool chosen = true;
    bool closed = false;
    whileOpen([&] { chosen = QtDialogs().ChooseFont(font, color); },
              [&](QWidget* dialog) {
                  auto* chooser = dialog->findChild<QFontDialog*>();
                  ASSERT_NE(chooser, nullptr);
                  // Something has to be changed first, or the unchanged font at the end would
                  // prove nothing about the cancel.
                  chooser->setCurrentFont(QFont("DejaVu Serif", 20));
                  // In the chooser's own family field, as Tab or a click leaves the focus.
                  auto* field = chooser->findChild<QLineEdit*>();
                  ASSERT_NE(field, nullptr);
                  // A child field could take the Escape for itself, so the key is sent there and
                  // not to the box.
                  field->setFocus();
                  QTest::keyClick(field, Qt::Key_Escape);
                  // Ends the box if the Escape did not, so that the test reports a failure instead
                  // of hanging.
                  closed = endIfStillOpen(dialog);
              });
    EXPECT_TRUE(closed) << "Escape left the box open";
    EXPECT_FALSE(chosen);
    EXPECT_EQ(font, before);
}

TEST(Dialogs, WithNoWindowActiveABoxOpensCentredOverTheSplashOrTheMainWindow) {
    const struct {
        const char* name;
        Qt::WindowType type;
        bool main;
    } cases[] = {
        {"over the splash at start-up", Qt::SplashScreen, false},
        {"over the main window", Qt::Window, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and destroyed at the end of the loop's body.
        QWidget under(nullptr, c.type);
        under.setGeometry(420, 300, 369, 260);
        // Left out for the splash, which must be found without being registered as the main
        // window.
        if (c.main) SetApplicationMainWindow(&under);
        under.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&under));
        // With an active window the box could simply take that one as its parent, so the focus and
        // the active window are cleared first.
        if (QApplication::activeWindow()) QApplication::activeWindow()->clearFocus();
        QApplication::setActiveWindow(nullptr);
        QWidget* parent = nullptr;
        QPoint centre;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
            QWidget* box = QApplication::activeModalWidget();
            // The frame has its final place only once the box is shown.
            ASSERT_TRUE(waitUntil([box] { return box->isVisible(); }));
            parent = box->parentWidget();
            centre = box->frameGeometry().center();
            // Ends the input box, so the call below returns. The position and parent have to be
            // taken before this.
            qobject_cast<QDialog*>(box)->reject();
        });
        QtDialogs().InputBox("Master Password", "Master password?", true);
        EXPECT_EQ(parent, &under);
        // The distance is the sum of both offsets: 2 pixels across and 2 down still pass, 3 and 2
        // do not. The slack allows for rounding and for window frames.
        EXPECT_LE((centre - under.frameGeometry().center()).manhattanLength(), 4);
        // The window is about to be destroyed, and the application must not keep a pointer to it.
        if (c.main) SetApplicationMainWindow(nullptr);
    }
}
