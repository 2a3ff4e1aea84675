// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOutput.h"

#include "CliError.h"
#include "platform/text/AnsiText.h"

#include <atomic>
#include <unistd.h>

namespace {

// Set by UseTerminalColour and read before each error or status text; atomic, so one thread may
// read it while another sets it.
std::atomic<bool> terminalColour{false};

// A server's colour left open in a line still being written must not colour ours.
void resetOnTerminal() {
    // Both conditions count: without isatty, standard error redirected to a file would gain escape
    // codes.
    if (terminalColour && isatty(STDERR_FILENO)) std::fwrite(kAnsiReset.data(), 1, kAnsiReset.size(), stderr);
}

[[noreturn]] void outputFailed() {
    throw CliError(kExitUsage, "cannot write the standard output");
}

} // namespace

void WriteOutput(std::FILE* out, std::string_view bytes) {
    // A short count is a failure, but stdio buffers, so a full count does not yet mean the bytes
    // arrived.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) outputFailed();
}

void WriteOutput(std::FILE* out, const QByteArray& bytes) {
    WriteOutput(out, std::string_view(bytes.constData(), size_t(bytes.size())));
}

void FlushOutput(std::FILE* out) {
    // Bytes still buffered may fail only here, after WriteOutput has returned normally.
    if (std::fflush(out) != 0) outputFailed();
}

void UseTerminalColour(bool used) {
    terminalColour = used;
}

void PrintErrorLine(const std::string& line) {
    resetOnTerminal();
    std::fprintf(stderr, "zefrun-cli: %s\n", line.c_str());
}

void PrintStatusText(const std::string& text, bool endsLine) {
    resetOnTerminal();
    std::fprintf(stderr, "%s%s", text.c_str(), endsLine ? "\n" : "");
}
