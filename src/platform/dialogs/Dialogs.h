// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every modal dialog the program shows goes through this seam, so tests can answer
// them from a script and record what was shown.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

// Every text is shown as it is, never as markup: it may be a server's reply.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Plain notice with one OK button, titled with the application title.
    virtual void ShowMessage(const QString& text) = 0;
    // The application's error box: error icon, OK.
    virtual void ShowError(const QString& title, const QString& text) = 0;
    // One-line prompt, field empty at start and limited to 255 characters; OK is the
    // default button. Cancel gives the empty answer. masked echoes "*".
    virtual QString InputBox(const QString& title, const QString& prompt, bool masked) = 0;
    // Font chooser opened on font/color; true and the choice written back on OK.
    virtual bool ChooseFont(QFont& font, QColor& color) = 0;
    // Colour chooser opened on color; true and the choice written back on OK.
    virtual bool ChooseColor(QColor& color) = 0;
    // A question with the given buttons; the index of the one pressed. The button at
    // cancel is the default button and the escape button, and stands for a close; the
    // others are pressed only by mouse, Space or their mnemonic.
    virtual int Ask(const QString& title, const QString& text, const QStringList& buttons, int cancel) = 0;
    // The same question with field below its text, in a fixed-width font in a frame of
    // its own, so no line of the text can pass for it.
    virtual int AskWithField(const QString& title, const QString& text, const QString& field,
                             const QStringList& buttons, int cancel) = 0;
    // Save-file chooser opened on path (a folder and a proposed name), showing the files
    // that filter names; asks before an existing file is replaced. The chosen path, or the
    // empty text when cancelled.
    virtual QString SaveFileName(const QString& title, const QString& path, const QString& filter) = 0;
};

// The dialogs in use: Qt's own unless a test installed a script.
Dialogs& dialogs();
// Installs d (not owned); nullptr restores Qt's dialogs.
void setDialogs(Dialogs* d);
