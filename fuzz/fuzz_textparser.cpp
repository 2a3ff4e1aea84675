// SPDX-License-Identifier: GPL-3.0-or-later
// The component text form parser on arbitrary bytes: it returns a tree or raises the
// platform's Exception, nothing else.
#include "platform/streaming/TextParser.h"
#include "platform/system/Exception.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        ParseComponentText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
    }
    return 0;
}
