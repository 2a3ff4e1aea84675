// SPDX-License-Identifier: GPL-3.0-or-later
// The master password's costs as the store keeps them, on arbitrary text: a text that is
// read is exactly the one MasterCostText writes for what was read, with costs a
// derivation can run with in reason; a text that is not leaves the lock as it was.
#include "core/key/MasterPassword.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const MasterLock before{"salt", 7, 8, 1, "check"};
    MasterLock lock = before;
    if (!ReadMasterCost(text, lock)) {
        require(lock == before);
        return 0;
    }
    require(MasterCostText(lock) == text);
    require(lock.salt == before.salt && lock.check == before.check);
    require(lock.passes >= 1 && lock.passes <= 64);
    require(lock.lanes >= 1 && lock.lanes <= 16);
    require(lock.memoryKiB >= 8 * lock.lanes && lock.memoryKiB <= 4u * 1024 * 1024);
    return 0;
}
