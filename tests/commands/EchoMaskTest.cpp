// SPDX-License-Identifier: GPL-3.0-or-later
// The masked echo of typed command lines, and that it masks what the bar's commands mask.
#include "core/sites/EchoMask.h"
#include "commands/CatalogueCommand.h"
#include "commands/CommandCatalogue.h"

#include <gtest/gtest.h>

// MaskedEcho is checked in two ways: on written lines, then against the masking that
// ComposeCommand gives for the catalogue's commands. Only the password of ADDUSER becomes stars,
// one for each character, while case and spacing stay as typed.
TEST(EchoMask, HidesTheNewUsersPasswordOnly) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"SITE ADDUSER carol s3cr3t 127.0.0.1", "SITE ADDUSER carol ****** 127.0.0.1"},
        {"SITE ADDUSER carol s3cr3t", "SITE ADDUSER carol ******"},
        {"site adduser carol pw *@127.0.0.1 *@localhost", "site adduser carol ** *@127.0.0.1 *@localhost"},
        {"SITE ADDUSER carol   s3cr3t", "SITE ADDUSER carol   ******"},
        {"SITE ADDUSER carol", "SITE ADDUSER carol"},
        {"SITE ADDUSER", "SITE ADDUSER"},
        {"SITE ADDIP carol 127.0.0.1", "SITE ADDIP carol 127.0.0.1"},
        {"SITE WHO", "SITE WHO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskedEcho(c.line), c.shown) << c.line;
}

TEST(EchoMask, MasksWhatEveryCatalogueCommandMasks) {
    for (const CatalogueEntry& entry : CatalogueEntries()) {
        if (!entry.fixedText) continue;
        SCOPED_TRACE(entry.name);
        // The answer is a number, so prompts that ask for an amount accept it as well as those
        // that take text.
        const std::vector<std::string> answers(entry.prompts.size(), "17");
        const auto command = ComposeCommand(entry, answers);
        ASSERT_TRUE(command);
        const std::string line(command->line.view());
        // An empty shown text means that the command hides nothing, so the echo must then equal
        // the line itself.
        EXPECT_EQ(MaskedEcho(line), command->shown.empty() ? line : command->shown);
    }
}
