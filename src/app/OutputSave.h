// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving the output pane to a text file ("Save Output..." in the File menu).
#include <QDateTime>
#include <QString>

class TMemo;

// "zefrun-<site>-<yyyyMMdd-HHmmss>.txt": characters a file name cannot hold become "_", and
// without a site name the part is left out.
QString DefaultOutputFileName(const QString& site, const QDateTime& when);

// Writes the pane's shown text (UTF-8, LF after each line, no colour codes) to path in one
// step: a temporary file beside it, renamed over it once complete, so a failed write leaves
// an existing file as it was. Raises Exception naming the file when it fails.
void SaveOutputTo(const TMemo& memo, const QString& path);
