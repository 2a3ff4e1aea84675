// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A line edit that hides its echo (a password field, a masked prompt) would still tell
// its text in clear to every client of the accessibility bus: Qt's line edit puts the
// text itself into its text-changed events. Past this, such a field's text-changed events
// carry only its echo characters, and its value-changed events none, before they leave
// the process; the field's own accessible text is masked by Qt already.

// Installs the filter on Qt's accessibility events; once is enough, more do nothing.
void KeepHiddenEchoesOffAccessibility();
