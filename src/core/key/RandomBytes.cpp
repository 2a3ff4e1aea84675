// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/RandomBytes.h"

#include <QRandomGenerator>

// Draws each byte separately, 0 to 255, from Qt's system generator; a count of 0 gives an empty
// string.
std::string SystemRandomBytes(size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}
