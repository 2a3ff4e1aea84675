// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon for its windows: the icon theme's under the program's desktop id, so a
// theme may restyle it, else the packaged picture built into the program.
#include <QIcon>

QIcon ProgramIcon();
