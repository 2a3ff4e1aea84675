// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CatalogueRunner.h"

#include "app/MainForm.h"
#include "commands/CatalogueCommand.h"
#include "commands/NotConnectedGuard.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/NMFTP.h"
#include "platform/system/Win1252.h"

void RunCatalogueCommand(TfrmMain& form, const CatalogueEntry& entry) {
    // Checked before the first prompt, so nobody answers questions for a command that cannot be
    // sent.
    if (!PassesNotConnectedGuard(*form.FTP)) return;
    // Every prompt is shown, whatever the earlier answers were.
    std::vector<std::string> answers;
    for (size_t i = 0; i < entry.prompts.size(); ++i) {
        // The masked position counts from 1, so 0 matches no prompt.
        const bool masked = entry.maskedAnswer == int(i + 1);
        // Only the answers given so far are passed, so a prompt can embed just an earlier one.
        const QString answer = dialogs().InputBox(fromBytes(entry.title),
                                                  fromBytes(PromptText(entry.prompts[i], answers)), masked);
        answers.push_back(toBytes(answer));
    }
    const std::optional<ComposedCommand> command = ComposeCommand(entry, answers);
    // An empty required answer drops the command silently, after the last prompt.
    if (command) form.FTP->DoCommand(command->line, command->shown);
}
