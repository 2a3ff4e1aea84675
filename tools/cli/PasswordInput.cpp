// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordInput.h"

#include "CliError.h"
#include "platform/system/ConsoleIo.h"
#include "platform/system/SecretInput.h"

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// One line of standard input without its line end; nothing read at its end.
SecretBytes readLine() {
    SecretBytes line;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
        line.append(char(c));
    if (std::ferror(stdin)) throw CliError(kExitUsage, "cannot read the password from standard input");
    if (line.view().ends_with('\r')) line.truncate(line.size() - 1);
    return line;
}

[[noreturn]] void noTerminal() {
    throw CliError(kExitUsage, "no terminal to ask the password on; give --password-stdin");
}

// Standard input may be a terminal that is not the process's own (a job started with setsid).
bool hasControllingTerminal() {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    ::close(tty);
    return true;
}

} // namespace

QString ReadSitePassword(const std::string& site, bool fromStandardInput) {
    if (!isatty(STDIN_FILENO)) {
        if (!fromStandardInput) noTerminal();
        return localText(readLine().view());
    }
    const std::optional<SecretBytes> asked = ReadFromTerminal("Password for site '" + site + "': ", true);
    if (!asked && !hasControllingTerminal()) noTerminal();
    // Nothing typed before the input ended is the empty password, which the save refuses.
    const std::string_view first = asked ? asked->view() : std::string_view();
    const SecretBytes again = ReadFromTerminal("The same password again: ", true).value_or(SecretBytes());
    if (again != first) throw CliError(kExitUsage, "the two passwords typed differ; nothing was saved");
    return localText(first);
}
