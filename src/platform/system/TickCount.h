// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's millisecond tick counter: 32 bits, wrapping. Tests may shift it to
// exercise the wrap without waiting 49 days.
#include <cstdint>

uint32_t GetTickCount();
void SetTickCountOffset(uint32_t offset);
