// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A notice for screen readers alone: nothing to see, a notification to assistive
// technology (AT-SPI's notification role) that readers speak when it shows. Qt 6.4 has no
// announcement event; Orca presents a notification that appears, whatever has the focus.
#include <QWidget>

class TSpokenNotice : public QWidget {
    Q_OBJECT
public:
    explicit TSpokenNotice(QWidget* parent);

    // Tells text, once; the last text told stays the notice's name until the next.
    void tell(const QString& text);
};
