// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's design names Windows fonts; map them to metric-compatible free fonts so
// fixed-size labels keep their text inside their bounds.
void InstallFontSubstitutes();
