// SPDX-License-Identifier: GPL-3.0-or-later
// The password decipher on arbitrary bytes: the plain text is never longer than what was
// stored, and enciphering the bytes then deciphering them gives them back.
#include "cipher/Diamond.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const TDiamond& cipher() {
    static const TDiamond diamond = [] {
        TDiamond d;
        d.SetKey("tarqel47");
        return d;
    }();
    return diamond;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (cipher().DecipherString(bytes).size() > bytes.size()) std::abort();
    if (cipher().DecipherString(cipher().EncipherString(bytes)) != bytes) std::abort();
    return 0;
}
