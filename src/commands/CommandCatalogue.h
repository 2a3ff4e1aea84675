// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command catalogue: every command of the group bar as one row of data, the
// store's categories, and the bar's groups at first start.
#include "platform/outlookbar/AutoOutLookGroup.h"

#include <vector>

// One input box prompt: text, then the earlier answer numbered answer (1-based, 0 for
// none), then tail.
struct CataloguePrompt {
    const char* text;
    int answer = 0;
    const char* tail = "";
};

// One command; rows are written with designated initialisers, fields left out keep the
// defaults below.
struct CatalogueEntry {
    const char* name;    // the stored item's component name
    const char* caption; // shown on the bar
    int category;        // index into CatalogueCategories()
    // The command line's fixed part; nullptr for the session items, whose handlers are
    // TfrmMain's own.
    const char* fixedText = nullptr;
    const char* title = ""; // of every input box of the command
    std::vector<CataloguePrompt> prompts = {};
    unsigned required = 0; // bit i set: answer i+1 must not be empty
    int maskedAnswer = 0;  // answer echoed as "*" (1-based), 0 for none
    int creditAnswer = 0;  // answer converted from megabytes to kilobytes, 0 for none
};

struct CatalogueGroup {
    const char* caption;
    TAutoOutLookIconType iconType;
    std::vector<const char*> items; // stored item names, in order
};

// The 44 commands in store order.
const std::vector<CatalogueEntry>& CatalogueEntries();
const std::vector<const char*>& CatalogueCategories();
// The six groups of a first start; the last, "All Commands", holds the items of the others.
const std::vector<CatalogueGroup>& FirstStartGroups();
