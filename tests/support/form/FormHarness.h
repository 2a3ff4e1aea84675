// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window on a temporary store with scripted dialogs, for GUI tests.
// Each harness owns its store; recreate() closes the window and starts a new one on
// the same store, as a restart of the program would.
#include "ScriptedDialogs.h"
#include "TempStore.h"
#include "WaitUntil.h"
#include "app/MainForm.h"

#include <memory>

class FormHarness {
public:
    explicit FormHarness(bool show = true);
    ~FormHarness();

    TfrmMain& form() { return *form_; }
    TfrmMain* operator->() { return form_.get(); }
    ScriptedDialogs& dialogs() { return dialogs_; }
    TempStore& store() { return store_; }

    // Asks the window to close as the close box does; true when it closed.
    bool close();
    // Closes (if still open) and destroys the window, then creates a new one.
    void recreate(bool show = true);
    // Destroys the window without a close query.
    void destroy();
    // Creates the window when there is none (after destroy()).
    void create(bool show = true);

private:
    TempStore store_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<TfrmMain> form_;
};
