// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeping secrets out of what a process leaves behind: its core dump, and the copies of
// a password that outlive their use.
#include "platform/system/SecretBytes.h"

#include <QByteArray>
#include <QString>
#include <string>

// Marks the process not dumpable and gives it no room for a core file: no core file is
// written for it (whatever the system's core pattern or fs.suid_dumpable), and other
// processes of the same user cannot read its memory. Call it first thing in main; a
// program started afterwards (execve) is dumpable again and may not dump a core either.
void MarkNotDumpable();

// Overwrites the bytes with zeros, in a way the compiler may not drop, and empties it.
void WipeSecret(std::string& secret);
void WipeSecret(QByteArray& secret);
void WipeSecret(QString& secret);
// The text as UTF-8 in a SecretBytes; text is wiped: for a secret a widget handed over.
SecretBytes TakeUtf8Secret(QString& text);
