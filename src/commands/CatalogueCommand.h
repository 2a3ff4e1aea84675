// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Building a catalogue command from the operator's answers: the prompts, the credit
// conversion and the command line with its echo.
#include "commands/CommandCatalogue.h"
#include "platform/system/SecretBytes.h"

#include <optional>
#include <string>
#include <vector>

struct ComposedCommand {
    SecretBytes line;  // as sent: a masked answer is a secret
    std::string shown; // as echoed, with a masked answer as "*"; empty when nothing is masked
};

// The prompt with the answer it embeds, as typed (nothing in its place when empty).
std::string PromptText(const CataloguePrompt& prompt, const std::vector<std::string>& answers);
// A credit answer in megabytes as kilobytes, in decimal. Raises EConvertError when the
// answer is no integer; the product is exact (64 bits).
std::string CreditKilobytes(const std::string& megabytes);
// The command for these answers (one per prompt); nothing when a required answer is empty.
std::optional<ComposedCommand> ComposeCommand(const CatalogueEntry& entry,
                                              const std::vector<std::string>& answers);
