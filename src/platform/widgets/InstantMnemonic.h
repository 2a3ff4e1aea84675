// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A button's mnemonic (Alt+N and the like) clicks it at once, as a mouse click does.
// Qt's own shows a 100 ms press first and clicks afterwards, so keys typed straight after
// the mnemonic reach the old focus and are lost to the field the click would focus.
class QAbstractButton;

void ClickAtOnceOnMnemonic(QAbstractButton* button);
