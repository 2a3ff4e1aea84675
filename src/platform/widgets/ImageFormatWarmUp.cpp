// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ImageFormatWarmUp.h"

#include <QImageReader>

// Asks for the formats on a new thread and drops the list.
std::jthread WarmImageFormats() {
    return std::jthread([] { QImageReader::supportedImageFormats(); });
}
