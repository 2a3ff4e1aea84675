// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CatalogueCommand.h"

#include "platform/system/StrToInt.h"

namespace {

// Turns the operator's answers into the line to send and, for a masked answer, its echo.
// ComposeCommand tests the required answers, converts the credit in a copy, joins the line and
// only then stars out the secret for the echo. Answer numbers start at 1, and a number out of
// range, 0 included, gives an empty string.
std::string answerAt(const std::vector<std::string>& answers, int oneBased) {
    return oneBased >= 1 && size_t(oneBased) <= answers.size() ? answers[size_t(oneBased - 1)]
                                                               : std::string();
}

// The fixed text, then the parts joined by one blank (the fixed text brings its own).
SecretBytes joined(const char* fixedText, const std::vector<std::string>& parts) {
    SecretBytes line(fixedText);
    for (size_t i = 0; i < parts.size(); ++i) {
        // An empty answer still gets its blank, so the later answers keep their places.
        if (i) line.append(' ');
        line.append(parts[i]);
    }
    return line;
}

} // namespace

std::string PromptText(const CataloguePrompt& prompt, const std::vector<std::string>& answers) {
    return prompt.text + answerAt(answers, prompt.answer) + prompt.tail;
}

std::string CreditKilobytes(const std::string& megabytes) {
    // Widened before multiplying: 3000000 megabytes give 3072000000, beyond a signed 32-bit
    // integer.
    return std::to_string(int64_t(StrToInt(megabytes)) * 1024);
}

std::optional<ComposedCommand> ComposeCommand(const CatalogueEntry& entry,
                                              const std::vector<std::string>& answers) {
    // Bit 0 is answer 1: a required value of 5 demands answers 1 and 3.
    for (size_t i = 0; i < answers.size(); ++i)
        if ((entry.required & (1u << i)) && answers[i].empty()) return std::nullopt;
    std::vector<std::string> sent = answers;
    if (entry.creditAnswer)
        sent[size_t(entry.creditAnswer - 1)] = CreditKilobytes(answerAt(answers, entry.creditAnswer));
    ComposedCommand command{joined(entry.fixedText, sent), {}};
    if (entry.maskedAnswer) {
        // Overwritten in place: the copy of the secret goes with it.
        std::string& secret = sent[size_t(entry.maskedAnswer - 1)];
        secret.assign(secret.size(), '*');
        command.shown = joined(entry.fixedText, sent).view();
    }
    return command;
}
