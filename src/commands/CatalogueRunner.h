// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one handler behind every catalogue command that sends a line: the guard, the
// prompts one after another, then the line to the FTP client.
#include "commands/CommandCatalogue.h"

class TfrmMain;

void RunCatalogueCommand(TfrmMain& form, const CatalogueEntry& entry);
