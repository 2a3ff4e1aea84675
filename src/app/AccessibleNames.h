// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of the window's controls for assistive technology. A field gets its label's caption
// by being the label's buddy; a control with no label of its own gets an accessible name.
// No caption changes.
class TfrmMain;

void NameControls(TfrmMain& form);
