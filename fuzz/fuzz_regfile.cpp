// SPDX-License-Identifier: GPL-3.0-or-later
// The registry file reader on arbitrary bytes: it returns changes or raises RegFileError,
// nothing else, and no change it accepts names a key with an empty name.
#include "RegFileError.h"
#include "RegFileReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<RegFileChange> changes;
    try {
        changes = ReadRegFile(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const RegFileError& error) {
        if (error.Line() < 1) std::abort();
        return 0;
    }
    for (const RegFileChange& change : changes)
        for (const std::string& name : change.key)
            if (name.empty()) std::abort();
    return 0;
}
