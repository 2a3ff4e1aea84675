// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOutput.h"

#include "CliError.h"

namespace {

// Writes bytes to a stream and flushes it, turning a failure of either into the same CliError, and
// prints error lines.
[[noreturn]] void outputFailed() {
    throw CliError(kExitUsage, "cannot write the standard output");
}

} // namespace

void WriteOutput(std::FILE* out, const QByteArray& bytes) {
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) != size_t(bytes.size())) outputFailed();
}

// A buffered write can succeed in WriteOutput and fail only here, as on a full disk.
void FlushOutput(std::FILE* out) {
    if (std::fflush(out) != 0) outputFailed();
}

void PrintErrorLine(const std::string& line) {
    std::fprintf(stderr, "zefrun-cli: %s\n", line.c_str());
}
