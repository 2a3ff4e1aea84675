// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the program's modal dialogs from a script, in order, and records every one
// shown. Installed for its lifetime. A dialog with no scripted answer is answered with
// the cancel choice (empty input, no font, no colour, the cancel button, no file) and still
// recorded.
#include "platform/dialogs/Dialogs.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

struct ShownDialog {
    enum Kind { Message, Error, Input, Font, Color, Question, SaveFile } kind;
    QString title;
    QString text;  // message, error text, prompt, question, or the path a file chooser opened on
    QString field; // the fixed-width field of a question
    bool masked = false;
    QStringList buttons;
    int cancel = -1; // the question's cancel button
    QString filter;  // the files a file chooser shows
    QFont font;      // the font a font chooser opened on
    QColor color;    // the colour a chooser opened on
};

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queue answers. Each answer is taken by the next dialog of its kind.
    void answerInput(const QString& text);
    void cancelInput() { answerInput(QString()); }
    void answerFont(const QFont& font, const QColor& color);
    void cancelFont();
    void answerColor(const QColor& color);
    void cancelColor();
    void answerQuestion(int button);
    // The path the next save-file chooser gives; the empty text cancels it.
    void answerSaveFile(const QString& path);
    // Runs while the next dialog of any kind is shown (before it is answered).
    void onNextDialog(std::function<void(const ShownDialog&)> action);

    const std::vector<ShownDialog>& shown() const { return shown_; }
    QStringList messages() const; // texts of Message boxes, in order
    QStringList errors() const;   // texts of Error boxes, in order
    QStringList prompts() const;  // prompts of input boxes, in order
    void clear() { shown_.clear(); }

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& title, const QString& text) override;
    QString InputBox(const QString& title, const QString& prompt, bool masked) override;
    bool ChooseFont(QFont& font, QColor& color) override;
    bool ChooseColor(QColor& color) override;
    int Ask(const QString& title, const QString& text, const QStringList& buttons, int cancel) override;
    int AskWithField(const QString& title, const QString& text, const QString& field,
                     const QStringList& buttons, int cancel) override;
    QString SaveFileName(const QString& title, const QString& path, const QString& filter) override;

private:
    void record(const ShownDialog& d);
    QStringList textsOf(ShownDialog::Kind kind) const;

    std::vector<ShownDialog> shown_;
    std::deque<QString> inputs_;
    std::deque<std::optional<std::pair<QFont, QColor>>> fonts_;
    std::deque<std::optional<QColor>> colors_;
    std::deque<int> questions_;
    std::deque<QString> saveFiles_;
    std::deque<std::function<void(const ShownDialog&)>> actions_;
};
