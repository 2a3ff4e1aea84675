// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The guard every event handler of the platform runs under. An error escaping a handler
// goes to the installed handler and the program keeps running. The window installs its
// error box (UseErrorBox); a program without windows keeps the default, which writes
// the error's text to standard error, so the FTP client and the store need no dialogs.
#include <exception>
#include <functional>
#include <utility>

using TExceptionHandler = std::function<void(const std::exception&)>;

// Installs handler for every later error and returns the one it replaces; an empty
// handler restores the default.
TExceptionHandler SetExceptionHandler(TExceptionHandler handler);
// Passes an error that no handler caught to the installed handler; EAbort, a failure
// the user asked for, goes nowhere.
void HandleException(const std::exception& error);

// Runs one event handler; an error escaping it goes to HandleException. A template, so a
// handler run for every line of a reply costs no std::function.
template <class Handler> void RunGuarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        HandleException(error);
    }
}
