// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved site named on the command line (--site), picked as a pick from the site list
// picks it: fields filled, connection loaded, no login.
#include <QString>

class TfrmMain;

// An unknown name is told in the status bar; the window goes on with no site picked.
void PickSiteAtStart(TfrmMain& form, const QString& name);
