// SPDX-License-Identifier: GPL-3.0-or-later
// A session log's line as zefrun-cli log reads it, on arbitrary bytes: a line that is
// read has a valid time, whose stamp reads back as the same moment, and its text is what
// follows the direction, byte for byte; any other line is passed over.
#include "core/record/LogLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t kTextAt = 29 + 1 + 4 + 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const auto parsed = ParseLogLine(line);
    if (!parsed) return 0;
    require(parsed->when.isValid());
    const std::string again =
        LogStamp(parsed->when) + " " + std::string(LogDirectionWord(parsed->direction)) + " " + parsed->text;
    const auto reread = ParseLogLine(again);
    require(reread && reread->when == parsed->when && reread->direction == parsed->direction &&
            reread->text == parsed->text);
    require(parsed->text == (line.size() > kTextAt ? line.substr(kTextAt) : std::string()));
    return 0;
}
