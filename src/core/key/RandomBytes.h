// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes from the system's random source (getrandom), for keys, salts and ids.
#include <cstddef>
#include <string>

std::string SystemRandomBytes(size_t count);
