// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"

// Stands in for the program's modal dialogs: answers wait in one queue per kind, and a dialog call
// takes the front one instead of opening a window. Each call first goes through record, which
// keeps what would have been shown and runs the next queued action, if there is one. Only then is
// the answer looked up, so an action can still queue the answer to the very dialog it runs for.
ScriptedDialogs::ScriptedDialogs() {
    setDialogs(this);
}
ScriptedDialogs::~ScriptedDialogs() {
    // Withdraws the pointer given in the constructor, which would otherwise outlive this object.
    setDialogs(nullptr);
}

void ScriptedDialogs::answerInput(const QString& text) {
    inputs_.push_back(text);
}
void ScriptedDialogs::answerFont(const QFont& font, const QColor& color) {
    fonts_.push_back({{font, color}});
}
void ScriptedDialogs::cancelFont() {
    // A cancel takes its own place in the queue as an empty optional: after answerFont and then
    // cancelFont, the first chooser returns true and the second false.
    fonts_.push_back(std::nullopt);
}
void ScriptedDialogs::answerColor(const QColor& color) {
    colors_.push_back(color);
}
void ScriptedDialogs::cancelColor() {
    colors_.push_back(std::nullopt);
}
void ScriptedDialogs::answerQuestion(int button) {
    questions_.push_back(button);
}
void ScriptedDialogs::answerSaveFile(const QString& path) {
    saveFiles_.push_back(path);
}
void ScriptedDialogs::onNextDialog(std::function<void(const ShownDialog&)> action) {
    actions_.push_back(std::move(action));
}

void ScriptedDialogs::record(const ShownDialog& d) {
    shown_.push_back(d);
    if (!actions_.empty()) {
        // Taken off the queue before it runs, so a dialog opened by the action itself gets the
        // next action and not this one again.
        auto action = std::move(actions_.front());
        actions_.pop_front();
        action(d);
    }
}

QStringList ScriptedDialogs::textsOf(ShownDialog::Kind kind) const {
    QStringList texts;
    for (const auto& d : shown_)
        if (d.kind == kind) texts << d.text;
    return texts;
}
QStringList ScriptedDialogs::messages() const {
    return textsOf(ShownDialog::Message);
}
QStringList ScriptedDialogs::errors() const {
    return textsOf(ShownDialog::Error);
}
QStringList ScriptedDialogs::prompts() const {
    return textsOf(ShownDialog::Input);
}

void ScriptedDialogs::ShowMessage(const QString& text) {
    record({.kind = ShownDialog::Message, .text = text});
}

void ScriptedDialogs::ShowError(const QString& title, const QString& text) {
    record({.kind = ShownDialog::Error, .title = title, .text = text});
}

QString ScriptedDialogs::InputBox(const QString& title, const QString& prompt, bool masked) {
    record({.kind = ShownDialog::Input, .title = title, .text = prompt, .masked = masked});
    if (inputs_.empty()) return {};
    // At most 255 characters come back: a scripted text of 300 loses its last 45.
    QString answer = inputs_.front().left(255);
    inputs_.pop_front();
    return answer;
}

// font and color arrive holding the chooser's opening values, which are recorded before an answer
// overwrites them; a cancel leaves both as they were.
bool ScriptedDialogs::ChooseFont(QFont& font, QColor& color) {
    record({.kind = ShownDialog::Font, .font = font, .color = color});
    if (fonts_.empty()) return false;
    auto answer = fonts_.front();
    fonts_.pop_front();
    if (!answer) return false;
    font = answer->first;
    color = answer->second;
    return true;
}

bool ScriptedDialogs::ChooseColor(QColor& color) {
    record({.kind = ShownDialog::Color, .color = color});
    if (colors_.empty()) return false;
    auto answer = colors_.front();
    colors_.pop_front();
    if (!answer) return false;
    color = *answer;
    return true;
}

int ScriptedDialogs::Ask(const QString& title, const QString& text, const QStringList& buttons, int cancel) {
    // Both forms of question draw on the same answer queue, and going through the other one
    // records the question only once.
    return AskWithField(title, text, QString(), buttons, cancel);
}

int ScriptedDialogs::AskWithField(const QString& title, const QString& text, const QString& field,
                                  const QStringList& buttons, int cancel) {
    record({.kind = ShownDialog::Question,
            .title = title,
            .text = text,
            .field = field,
            .buttons = buttons,
            .cancel = cancel});
    // A scripted number is returned as it stands, without a check against the buttons offered.
    if (questions_.empty()) return cancel;
    int answer = questions_.front();
    questions_.pop_front();
    return answer;
}

QString ScriptedDialogs::SaveFileName(const QString& title, const QString& path, const QString& filter) {
    record({.kind = ShownDialog::SaveFile, .title = title, .text = path, .filter = filter});
    if (saveFiles_.empty()) return {};
    QString answer = saveFiles_.front();
    saveFiles_.pop_front();
    return answer;
}
