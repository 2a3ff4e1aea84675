// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/SecurityField.h"

#include "core/sites/SiteSecurity.h"

#include <QComboBox>

// Maps the drop-down's text to a security value and back by name; a text SecurityNamed does not
// know reads as Explicit.
TFtpSecurity SecurityShown(const QComboBox* field) {
    return SecurityNamed(field->currentText().toStdString()).value_or(TFtpSecurity::Explicit);
}

void ShowSecurity(QComboBox* field, TFtpSecurity security) {
    field->setCurrentIndex(SecurityNames().indexOf(SecurityName(security)));
}
