// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decodes a JPEG with libjpeg. A damaged picture gives a null image, never a crash.
#include <QByteArray>
#include <QImage>

QImage DecodeJpeg(const QByteArray& data);
