// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CatalogueRunner.h"

#include "app/MainForm.h"
#include "commands/CatalogueCommand.h"
#include "commands/NotConnectedGuard.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/NMFTP.h"
#include "platform/system/SecretMemory.h"
#include "platform/system/Win1252.h"

#include <QScopeGuard>

// Runs one catalogue command from the connection test through its input boxes to the FTP client.
// Each prompt may quote earlier answers, so the answers are collected in order. Scope guards wipe
// the masked answer and the line, whichever way the function is left.
void RunCatalogueCommand(TfrmMain& form, const CatalogueEntry& entry) {
    if (!PassesNotConnectedGuard(*form.FTP)) return;
    // Every prompt is shown, whatever the earlier answers were.
    std::vector<std::string> answers;
    // Reserved: a short answer moved by a growing vector would leave its bytes behind.
    answers.reserve(entry.prompts.size());
    // Set before the first box: the size test covers leaving before the masked answer was given.
    const auto wipe = qScopeGuard([&] {
        if (entry.maskedAnswer && size_t(entry.maskedAnswer) <= answers.size())
            WipeSecret(answers[size_t(entry.maskedAnswer - 1)]);
    });
    for (size_t i = 0; i < entry.prompts.size(); ++i) {
        const bool masked = entry.maskedAnswer == int(i + 1);
        QString answer = dialogs().InputBox(fromBytes(entry.title),
                                            fromBytes(PromptText(entry.prompts[i], answers)), masked);
        answers.push_back(toBytes(answer));
        if (masked) WipeSecret(answer);
    }
    const std::optional<ComposedCommand> command = ComposeCommand(entry, answers);
    if (!command) return;
    // DoCommand gets a string, so the secret line is copied out and that copy is wiped after the
    // call.
    std::string line(command->line.view());
    const auto wipeLine = qScopeGuard([&] { WipeSecret(line); });
    form.FTP->DoCommand(line, command->shown);
}
