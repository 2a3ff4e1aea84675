// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text that comes from outside (a certificate, a server) shown on one line of a
// question: it can neither begin another line nor reorder or hide what is shown. Every
// control character (C0, DEL, C1), line or paragraph separator, invisible formatting
// character (the bidi marks, embeddings, overrides and isolates among them) and lone
// surrogate is shown escaped, "\x0a", "\u202e" or "\U000e0041", and the text is cut after at most
// "most" characters, its end then marked with "...".
#include <QString>

inline constexpr qsizetype kOneLineMost = 200;

QString OneLineText(const QString& text, qsizetype most = kOneLineMost);
