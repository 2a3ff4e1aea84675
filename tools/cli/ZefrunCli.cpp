// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli: the saved sites and their SITE commands from scripts and cron, with the
// window's store, cipher, FTP client and certificate pins, and no window.
#include "CliCommands.h"
#include "CliError.h"
#include "CliOutput.h"
#include "core/Version.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/Exception.h"
#include "platform/system/SecretMemory.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

constexpr std::chrono::milliseconds kQuietStoreWait{1000};

int fail(const std::string& message, int code) {
    PrintErrorLine(message);
    return code;
}

int run(const CliOptions& options) {
    switch (options.action) {
    case CliOptions::Action::List:
        return RunList(options);
    case CliOptions::Action::Run:
        return RunSite(options);
    case CliOptions::Action::SiteAdd:
    case CliOptions::Action::SiteSet:
    case CliOptions::Action::SiteRemove:
    case CliOptions::Action::SiteShow:
        return RunSiteAction(options);
    case CliOptions::Action::Log:
        return RunLog(options);
    case CliOptions::Action::Version:
        std::fputs(VersionText("zefrun-cli").c_str(), stdout);
        return kExitOk;
    case CliOptions::Action::Help:
        break;
    }
    std::fputs(CliUsage().c_str(), stdout);
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // The process holds deciphered passwords: no core file may keep them.
    MarkNotDumpable();
    // The event loop of the sockets; no display is needed or opened.
    QCoreApplication app(argc, argv);
    try {
        if (argc == 2 && std::string(argv[1]) == "--complete-options") {
            std::fputs(CliCompletionTable().c_str(), stdout);
            return kExitOk;
        }
        const CliOptions options = ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc));
        // A wait of a moment is no news for a cron job's mail.
        RegistryStore::SetWaitNotice(
            [](const std::string& file) {
                PrintErrorLine("waiting for " + file + ", which another program is writing to");
            },
            options.verbose ? std::chrono::milliseconds::zero() : kQuietStoreWait);
        return run(options);
    } catch (const CliError& error) {
        return fail(error.what(), error.code());
    } catch (const std::exception& error) {
        return fail(error.what(), kExitUsage);
    }
}
