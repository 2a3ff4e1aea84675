// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a child's right edge at its distance from its parent's right edge as the parent
// is resized (anchored left, top and right). Only resizes move it: a width set by the
// program stays until the parent's size changes, and then shifts by the same amount.
class QWidget;

void AnchorLeftTopRight(QWidget* child);
