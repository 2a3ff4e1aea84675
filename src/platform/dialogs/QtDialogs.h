// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/dialogs/Dialogs.h"

// The dialogs a user sees: Qt's message box, font and colour choosers, and an input box.
class QtDialogs : public Dialogs {
public:
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& title, const QString& text) override;
    QString InputBox(const QString& title, const QString& prompt, bool masked) override;
    bool ChooseFont(QFont& font, QColor& color) override;
    bool ChooseColor(QColor& color) override;
    int Ask(const QString& title, const QString& text, const QStringList& buttons, int cancel) override;
    int AskWithField(const QString& title, const QString& text, const QString& field,
                     const QStringList& buttons, int cancel) override;
    QString SaveFileName(const QString& title, const QString& path, const QString& filter) override;
};
