// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's caption, which the About box repeats: one place, so the two never
// drift apart.
inline constexpr char kWindowCaption[] = "Zefrun v2.0 by Kolvenbra";
