// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command catalogue: every command of the group bar as one row of data, the
// store's categories, and the bar's groups at first start.
#include "platform/outlookbar/AutoOutLookGroup.h"

#include <vector>

// One input box prompt. It may embed an earlier answer (1-based) between text and tail.
struct CataloguePrompt {
    const char* text;
    int answer = 0;
    const char* tail = "";
};

struct CatalogueEntry {
    const char* name;    // the stored item's component name
    const char* caption; // shown on the bar
    int category;        // index into CatalogueCategories()
    const char* handler; // the handler's name
    // The command line's fixed part; nullptr for the session items, whose handlers are
    // TfrmMain's own.
    const char* fixedText;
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
