// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of the window's controls for assistive technology. A field gets its label's caption
// by being the label's buddy; a control with no label of its own gets an accessible name.
// Where the design writes a caption in stylised capitals ("LOGiN", "SiTE Info"), its name
// reads naturally ("Log in", "Site info"). No caption changes.
#include <QString>

class QLabel;
class TfrmMain;

void NameControls(TfrmMain& form);
// How a reader reads a caption: naturally where the design stylised it, else as written.
QString ReadCaptionAs(const QString& caption);
// Shows caption on a label whose text the program changes, named as it is read.
void ShowCaption(QLabel* label, const QString& caption);
