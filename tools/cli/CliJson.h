// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON zefrun-cli writes: UTF-8 as it is, but for what a JSON string must not hold
// bare and what a terminal or a log viewer would act on: the control characters C0, DEL
// and C1, each written as a \u00XX escape.
#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// The inside of a JSON string of text.
QByteArray JsonEscaped(const QString& text);
// text as a JSON string, with its quotes.
QByteArray JsonString(const QString& text);
// The document on one line, with its line end.
QByteArray CompactJsonLine(const QJsonDocument& document);
