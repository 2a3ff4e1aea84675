// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/QtDialogs.h"

#include "platform/dialogs/Application.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A box opens centred over its parent. With nothing active yet, as at start-up, that is
// the main window once it shows, else the splash: never a box alone on the screen.
QWidget* parentWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* main = ApplicationMainWindow(); main && main->isVisible()) return main;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::SplashScreen) return window;
    return nullptr;
}

// A box opens above every window that stays on top (a splash while the program starts),
// never hidden under it.
void keepAbove(QWidget& dialog) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &dialog && window->isVisible() && (window->windowFlags() & Qt::WindowStaysOnTopHint)) {
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
}

QtDialogs& qtDialogs() {
    static QtDialogs instance;
    return instance;
}

Dialogs* gDialogs = nullptr;

// Qt's message box over the active window, its text shown as it is.
class PlainMessageBox : public QMessageBox {
public:
    PlainMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons)
        : QMessageBox(icon, title, text, buttons, parentWindow()) {
        setTextFormat(Qt::PlainText);
        keepAbove(*this);
    }

protected:
    // Qt's box presses a button on its mnemonic letter typed alone; a stray key must not
    // answer a question, so a mnemonic needs Alt as everywhere else.
    void keyPressEvent(QKeyEvent* event) override {
        const bool bare = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
        if (bare && !event->text().isEmpty() && event->text().at(0).isPrint())
            return QDialog::keyPressEvent(event);
        QMessageBox::keyPressEvent(event);
    }
};

// The chooser's answer for font, which it opened as opened: untouched, the font stays
// exactly as it was (its aliased family, its size in pixels); with the family kept, the
// family keeps its name.
QFont keptWhereUnchanged(const QFont& font, const QFont& opened, QFont chosen) {
    if (chosen == opened) return font;
    if (chosen.family() == opened.family()) chosen.setFamily(font.family());
    return chosen;
}

// Qt's font chooser shows the chosen family and style in fields below their captions, but
// binds the captions to the lists; the fields take their captions' names.
void nameFieldsByTheirCaptions(QWidget* chooser) {
    auto* grid = qobject_cast<QGridLayout*>(chooser->layout());
    if (!grid) return;
    // The lists are the captions' buddies: a reader reads their name, not the relation.
    for (auto* caption : chooser->findChildren<QLabel*>())
        if (QWidget* list = caption->buddy(); list && list->accessibleName().isEmpty())
            list->setAccessibleName(QString(caption->text()).remove('&'));
    // The fields and the other lists take the caption nearest above them.
    QList<QWidget*> parts;
    for (auto* field : chooser->findChildren<QLineEdit*>())
        parts << field;
    for (auto* list : chooser->findChildren<QAbstractItemView*>())
        parts << list;
    for (QWidget* part : parts) {
        if (!part->accessibleName().isEmpty()) continue;
        const int index = grid->indexOf(part);
        if (index < 0) continue;
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        for (int above = row - 1; above >= 0; --above) {
            QLayoutItem* item = grid->itemAtPosition(above, column);
            if (auto* caption = item ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
                part->setAccessibleName(QString(caption->text()).remove('&'));
                break;
            }
        }
    }
}

} // namespace

Dialogs& dialogs() {
    return gDialogs ? *gDialogs : qtDialogs();
}
void setDialogs(Dialogs* d) {
    gDialogs = d;
}

void QtDialogs::ShowMessage(const QString& text) {
    PlainMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

void QtDialogs::ShowError(const QString& title, const QString& text) {
    PlainMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

QString QtDialogs::InputBox(const QString& title, const QString& prompt, bool masked) {
    QDialog dialog(parentWindow());
    keepAbove(dialog);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(prompt, &dialog);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* field = new QLineEdit(&dialog);
    field->setObjectName("InputBoxField");
    field->setMaxLength(255);
    if (masked) {
        field->setEchoMode(QLineEdit::Password);
        field->setStyleSheet("lineedit-password-character: 42"); // "*", not the style's bullet
    }
    layout->addWidget(field);
    // The prompt names the field for a screen reader. Not as its buddy: a buddy's label
    // takes "&" for a mnemonic, and a prompt may hold an answer with one ("a&b").
    field->setAccessibleName(prompt);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(300);
    return dialog.exec() == QDialog::Accepted ? field->text() : QString();
}

bool QtDialogs::ChooseFont(QFont& font, QColor& color) {
    // Qt's font chooser has no colour; put it in a dialog with a colour button beside it.
    QDialog dialog(parentWindow());
    keepAbove(dialog);
    dialog.setWindowTitle("Font");
    auto* layout = new QVBoxLayout(&dialog);
    // Qt's chooser lists installed families only and falls back on its own default for any
    // other; open it on the family that stands in for an aliased name instead.
    QFont shown = font;
    shown.setFamily(QFontInfo(font).family());
    auto* chooser = new QFontDialog(shown, &dialog);
    const QFont opened = chooser->currentFont();
    chooser->setWindowFlags(Qt::Widget);
    chooser->setAccessibleName("Font"); // embedded, it is a part of the box, named as one
    chooser->setOptions(QFontDialog::NoButtons);
    // The chooser is a dialog of its own: Escape in it would close it alone, leaving an
    // empty box whose OK applies the hidden chooser's font. Its answer is the box's.
    QObject::connect(chooser, &QDialog::rejected, &dialog, &QDialog::reject);
    QObject::connect(chooser, &QDialog::accepted, &dialog, &QDialog::accept);
    nameFieldsByTheirCaptions(chooser);
    layout->addWidget(chooser);
    QColor chosen = color;
    auto* colorButton = new QPushButton("Color...", &dialog);
    auto showColor = [colorButton, &chosen] {
        colorButton->setStyleSheet(QString("QPushButton { border-left: 16px solid %1; }").arg(chosen.name()));
    };
    showColor();
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        QColor picked = QColorDialog::getColor(chosen, &dialog);
        if (picked.isValid()) chosen = picked;
        showColor();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->addButton(colorButton, QDialogButtonBox::ActionRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = keptWhereUnchanged(font, opened, chooser->currentFont());
    color = chosen;
    return true;
}

bool QtDialogs::ChooseColor(QColor& color) {
    QColor chosen = QColorDialog::getColor(color, parentWindow());
    if (!chosen.isValid()) return false;
    color = chosen;
    return true;
}

namespace {

// The box's question asked with buttons; the index of the one pressed.
int askIn(PlainMessageBox& box, const QStringList& buttons, int cancel) {
    QList<QPushButton*> added;
    for (const QString& caption : buttons) {
        // One role for all keeps the buttons in the order given.
        QPushButton* button = box.addButton(caption, QMessageBox::ActionRole);
        // Enter on a button that has the focus presses the default button instead.
        button->setAutoDefault(false);
        added.append(button);
    }
    if (cancel >= 0 && cancel < added.size()) {
        box.setDefaultButton(added[cancel]);
        box.setEscapeButton(added[cancel]);
        added[cancel]->setFocus();
    }
    box.exec();
    return int(added.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

// A framed label in the system's fixed-width font, put between the box's text and its
// buttons. Tab passes it by, so the keys answer the box as before.
void addFixedField(QMessageBox& box, const QString& text) {
    auto* field = new QLabel(text, &box);
    field->setObjectName("fixedField");
    field->setTextFormat(Qt::PlainText);
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    field->setMargin(6);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* buttons = box.findChild<QDialogButtonBox*>();
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rows, &columns);
    grid->removeWidget(buttons);
    // Under the text, which is in the last column.
    grid->addWidget(field, row, grid->columnCount() - 1);
    grid->addWidget(buttons, row + 1, column, rows, columns);
}

} // namespace

int QtDialogs::Ask(const QString& title, const QString& text, const QStringList& buttons, int cancel) {
    PlainMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton);
    return askIn(box, buttons, cancel);
}

int QtDialogs::AskWithField(const QString& title, const QString& text, const QString& field,
                            const QStringList& buttons, int cancel) {
    PlainMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton);
    addFixedField(box, field);
    return askIn(box, buttons, cancel);
}

QString QtDialogs::SaveFileName(const QString& title, const QString& path, const QString& filter) {
    // Qt's own dialog rather than the desktop's, so it looks and answers the same everywhere.
    QFileDialog dialog(parentWindow(), title, path, filter);
    keepAbove(dialog);
    dialog.setObjectName("SaveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}
