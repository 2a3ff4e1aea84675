// SPDX-License-Identifier: GPL-3.0-or-later
// run SITE COMMAND... and run --all | --sites A,B COMMAND...: logs into each saved site as
// the window does, sends each command, prints its reply, and logs off with QUIT. Many
// sites run at once, each on its own connection in a thread of its own.
#include "CliCommands.h"
#include "CliError.h"
#include "CliOutput.h"
#include "CliText.h"
#include "CommandInput.h"
#include "ReplyPrinter.h"
#include "SiteStore.h"
#include "cipher/Diamond.h"
#include "core/sites/EchoMask.h"
#include "core/sites/SiteLogin.h"
#include "core/sites/StatusLine.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/RunGuarded.h"
#include "platform/system/SecretMemory.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kSetUpTimeOut = 20000;

// What the sites of one run share. The store is one connection for the whole program:
// every use of it holds storeMutex.
struct RunShared {
    const CliOptions& options;
    const std::vector<std::string>& commands;
    TRegIniFile& sites;
    std::mutex storeMutex;
    const TDiamond& cipher;
    RunOutput output;
};

// The certificate question, answered without a prompt: only the fingerprint given with
// --trust-fingerprint is trusted. The one refused is kept for the error line.
class CertificateDecision {
public:
    explicit CertificateDecision(std::string trusted) : trusted_(std::move(trusted)) {}

    bool operator()(const PinCheck& check, const QList<QSslError>& errors) {
        if (!trusted_.empty() && SameFingerprint(trusted_, check.shown)) return true;
        refused_ = check;
        problems_ = CertificateProblems(errors);
        return false;
    }
    // Why the login failed, when it was this certificate.
    std::optional<std::string> Why() const {
        if (!refused_) return std::nullopt;
        const std::string shown = ShownFingerprint(refused_->shown).toStdString();
        std::string why = refused_->outcome == PinCheck::Changed
                              ? "the certificate changed: pinned SHA-256 " +
                                    ShownFingerprint(refused_->pinned).toStdString() + ", shown SHA-256 " +
                                    shown
                              : "the certificate is not pinned for this site: SHA-256 " + shown;
        if (!problems_.empty()) why += " (" + ShownText(problems_) + ")";
        if (!trusted_.empty()) return why + "; not the --trust-fingerprint given";
        return why + "; if it is the site's, run again with --trust-fingerprint " + shown;
    }

private:
    std::string trusted_;
    std::optional<PinCheck> refused_;
    std::string problems_;
};

class SiteRun;
// The run of this thread, which hears of errors raised in its client's event handlers.
thread_local SiteRun* currentRun = nullptr;

class SiteRun {
public:
    SiteRun(RunShared& shared, std::string siteName)
        : shared_(shared), options_(shared.options), name_(std::move(siteName)),
          printer_(shared.output, options_.json, colourOf(options_),
                   options_.ManySites() ? name_ : std::string()),
          decision_(options_.trustFingerprint) {}

    // The exit code of this site; its failure, if any, told in one line on standard error.
    int Run() {
        currentRun = this;
        try {
            const int code = commands();
            currentRun = nullptr;
            return code;
        } catch (const CliError& error) {
            currentRun = nullptr;
            printer_.Abandon();
            PrintErrorLine(error.what());
            return error.Code();
        }
    }

    // An error raised in one of the client's event handlers (a pin the store cannot take,
    // an output that cannot be written) is kept, and ends the run in place of whatever
    // the client then reports.
    void Keep(const std::exception& error) {
        if (handlerError_) return;
        if (const auto* cliError = dynamic_cast<const CliError*>(&error))
            handlerError_ = *cliError;
        else if (const auto* failure = dynamic_cast<const Exception*>(&error))
            handlerError_ = CliError(kExitUsage, site() + ": " + ShownText(failure->Message()));
        else
            handlerError_ = CliError(kExitUsage, site() + ": " + ShownText(error.what()));
    }

private:
    static ReplyPrinter::Colour colourOf(const CliOptions& options) {
        const bool keep = options.colour ? *options.colour : !options.json && isatty(STDOUT_FILENO);
        UseTerminalColour(keep);
        return keep ? ReplyPrinter::Colour::Keep : ReplyPrinter::Colour::Drop;
    }

    std::string site() const { return "site '" + ShownText(name_) + "'"; }

    [[noreturn]] void fail(CliExit code, const std::string& why) const {
        throw CliError(code, site() + ": " + why);
    }

    void raiseKept() const {
        if (handlerError_) throw *handlerError_;
    }

    int commands() {
        Login();
        int code = kExitOk;
        for (const std::string& command : shared_.commands) {
            if (Send(command)) continue;
            code = kExitCommandFailed;
            if (!options_.keepGoing) break;
        }
        Logoff();
        return code;
    }

    void load() {
        const std::lock_guard lock(shared_.storeMutex);
        const bool deciphers = LoadSiteIntoClient(
            ftp_, shared_.cipher, name_, [this]() -> TRegIniFile& { return shared_.sites; },
            [this](const PinCheck& check, const QSslCertificate&, const QList<QSslError>& errors) {
                return decision_(check, errors);
            },
            [this](const std::string& text) { PrintErrorLine(site() + ": " + text); });
        if (!deciphers) fail(kExitUsage, "the saved password does not decipher under the profile cipher key");
        // The pin is read, and written, under the store's lock too.
        ftp_.OnVerifyCertificate = [this, verify = ftp_.OnVerifyCertificate](
                                       const QSslCertificate& certificate, const QList<QSslError>& errors) {
            const std::lock_guard lock(shared_.storeMutex);
            return verify(certificate, errors);
        };
    }

    void Login() {
        try {
            load();
        } catch (const Exception& error) {
            fail(kExitUsage, ShownText(error.Message()));
        }
        ftp_.TimeOut = kSetUpTimeOut;
        ftp_.GreetingTimeOut = kSetUpTimeOut;
        ftp_.ReplyTimeOut = options_.timeoutSeconds * 1000;
        ftp_.OnStatusLines = [this](const TStatusLines& lines) { onStatus(lines); };
        // A failed command is told by its reply code; the client need not raise it.
        ftp_.OnFailure = [](bool& handled, int) { handled = true; };
        // A run logs in once: the password is of no use once the login has sent it, however
        // the login ends.
        const struct WipeAfterLogin {
            std::string& password;
            ~WipeAfterLogin() { WipeSecret(password); }
        } wipe{ftp_.Password};
        try {
            ftp_.Connect();
        } catch (const EFTPError& error) {
            raiseKept();
            const std::string where = ShownText(ftp_.Host) + ":" + std::to_string(ftp_.Port);
            fail(kExitConnection,
                 "login to " + where + " failed: " + decision_.Why().value_or(ShownText(error.Message())));
        } catch (const ERegistryException& error) {
            // Nothing was sent after the handshake: the login stops where the pin failed.
            fail(kExitUsage, "cannot pin the certificate: " + ShownText(error.Message()));
        }
        raiseKept();
    }

    // True when the command got a 1xx to 3xx reply.
    bool Send(const std::string& command) {
        const std::string shown = MaskedEcho(command);
        printer_.Begin(shown);
        phase_ = Phase::Echo;
        try {
            ftp_.DoCommand(command, shown);
        } catch (const EFTPError& error) {
            raiseKept();
            fail(kExitConnection, ShownText(shown) + ": " + ShownText(error.Message()));
        }
        raiseKept();
        phase_ = Phase::Other;
        const int code = ftp_.ReplyNumber();
        printer_.End(code);
        const bool done = code >= 100 && code <= 399;
        if (!done) PrintErrorLine(site() + ": " + ShownText(shown) + ": " + ShownText(ftp_.ReplyText()));
        return done;
    }

    void Logoff() {
        try {
            ftp_.Disconnect();
        } catch (const EFTPError&) {
            // The commands are done; a goodbye the server gets wrong changes nothing of them.
        }
    }

    void onStatus(const TStatusLines& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool replyLine = phase_ == Phase::Reply;
            if (phase_ == Phase::Echo) phase_ = Phase::Reply;
            // A line too long for the client comes in pieces: one line all the same.
            const bool continues = i + 1 == lines.size() && lines.continues();
            if (replyLine) {
                printer_.Line(lines[i], continues);
            } else if (options_.verbose) {
                // Trimmed as the window trims it: a long line as a whole, not piece by piece.
                const StatusTrim::Part part = verboseTrim_.next(lines[i], i == 0 && lines.joins(), continues);
                const std::string prefix =
                    options_.ManySites() && !part.joins ? ShownText(name_) + ": " : std::string();
                const std::string shown =
                    part.joins ? std::string(part.held) + std::string(part.text) : std::string(part.text);
                PrintStatusText(prefix + ShownText(shown), !continues);
            }
        }
    }

    enum class Phase { Other, Echo, Reply };

    RunShared& shared_;
    const CliOptions& options_;
    std::string name_;
    ReplyPrinter printer_;
    StatusTrim verboseTrim_;
    CertificateDecision decision_;
    TNMFTP ftp_;
    std::optional<CliError> handlerError_;
    Phase phase_ = Phase::Other;
};

// 0 all well, then 1 (a command failed), 3 (no login), 2 (usage, store or password).
int severity(int code) {
    switch (code) {
    case kExitOk:
        return 0;
    case kExitCommandFailed:
        return 1;
    case kExitConnection:
        return 2;
    default:
        return 3;
    }
}

int worst(const std::vector<int>& codes) {
    return codes.empty() ? int(kExitOk) : *std::max_element(codes.begin(), codes.end(), [](int a, int b) {
        return severity(a) < severity(b);
    });
}

// The names as stored of the sites the options select; raises for a name not saved.
std::vector<std::string> selectedSites(const CliOptions& options, TRegIniFile* sites) {
    std::vector<std::string> names;
    if (options.allSites) {
        if (sites) sites->ReadSections(names);
        if (names.empty())
            throw CliError(kExitUsage, "--all: no site is saved (zefrun-cli site add saves one)");
        return names;
    }
    const std::vector<std::string> wanted = options.sites.empty() ? std::vector{options.site} : options.sites;
    for (const std::string& name : wanted) {
        const std::optional<std::string> stored = sites ? StoredSiteName(*sites, name) : std::nullopt;
        if (!stored)
            throw CliError(kExitUsage, "site '" + ShownText(name) +
                                           "': no such site is saved (zefrun-cli list shows them)");
        if (std::find(names.begin(), names.end(), *stored) == names.end()) names.push_back(*stored);
    }
    return names;
}

// At most jobs sites at once, each in a thread of its own; the codes in the sites' order.
std::vector<int> runAll(RunShared& shared, const std::vector<std::string>& names, int jobs) {
    std::vector<int> codes(names.size(), kExitOk);
    std::atomic<size_t> next{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t t = 0; t < std::min(names.size(), size_t(jobs)); ++t) {
        threads.emplace_back(QThread::create([&] {
            for (size_t i; (i = next++) < names.size();)
                codes[i] = SiteRun(shared, names[i]).Run();
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();
    return codes;
}

void printSummary(const std::vector<std::string>& names, const std::vector<int>& codes) {
    std::string failed;
    size_t count = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (codes[i] == kExitOk) continue;
        ++count;
        failed += (failed.empty() ? "" : ", ") + ShownText(names[i]) + " (" + std::to_string(codes[i]) + ")";
    }
    if (count)
        PrintErrorLine(std::to_string(count) + " of " + std::to_string(names.size()) +
                       " sites failed, with their exit codes: " + failed);
}

} // namespace

int RunSite(const CliOptions& options) {
    const std::vector<std::string> commands = ExpandCommands(options.commands, stdin);
    if (commands.empty()) throw CliError(kExitUsage, "no command to send: standard input held none");
    const auto sites = OpenSites();
    const std::vector<std::string> names = selectedSites(options, sites.get());
    const TDiamond cipher = ProfileCipher(options);
    RunShared shared{options, commands, *sites, {}, cipher, {stdout, {}}};
    // Errors raised in a client's event handlers go to the run of the thread they come in.
    const TExceptionHandler previous = SetExceptionHandler({});
    SetExceptionHandler([previous](const std::exception& error) {
        if (currentRun)
            currentRun->Keep(error);
        else
            previous(error);
    });
    std::vector<int> codes;
    if (options.ManySites()) {
        codes = runAll(shared, names, options.jobs);
        printSummary(names, codes);
    } else {
        codes.push_back(SiteRun(shared, names.front()).Run());
    }
    SetExceptionHandler(previous);
    return worst(codes);
}
