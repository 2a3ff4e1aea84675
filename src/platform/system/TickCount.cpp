// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/TickCount.h"

#include <chrono>

namespace {
uint32_t gOffset = 0;
}

uint32_t GetTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // Keeps the low 32 bits, so 4294967295 is followed by 0; adding the offset wraps the same way.
    return uint32_t(uint64_t(ms)) + gOffset;
}

void SetTickCountOffset(uint32_t offset) {
    gOffset = offset;
}
