// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process asked to end (SIGTERM, SIGINT, SIGHUP: a desktop session ending, Ctrl+C or
// a closed terminal) ends the way the program's own close does, instead of dying halfway
// through whatever it was doing.
#include <functional>

// Runs handler from the event loop for each such signal; needs the application object.
void OnTerminationSignal(std::function<void()> handler);
