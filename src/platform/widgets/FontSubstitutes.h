// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <thread>
// The window's design names Windows fonts; map them to metric-compatible free fonts so
// fixed-size labels keep their text inside their bounds.
void InstallFontSubstitutes();
// Qt looks a family the system lacks up in fontconfig's sorted fallbacks before it tries
// the substitutes: a sort of every installed font, whose answer it keeps for the process.
// This asks for the design's families on a worker, so the sorts run while the splash waits
// for the display instead of while the window is built. The thread joins when it goes.
std::jthread WarmDesignFonts();
