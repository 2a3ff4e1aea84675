// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "SiTE Info" page's Security drop-down, which lists SecurityNames() in order.
#include "platform/ftp/FtpSecurity.h"

class QComboBox;

// The drop-down's choice, and showing one.
TFtpSecurity SecurityShown(const QComboBox* field);
void ShowSecurity(QComboBox* field, TFtpSecurity security);
