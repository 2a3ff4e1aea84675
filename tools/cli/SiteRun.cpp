// SPDX-License-Identifier: GPL-3.0-or-later
#include "SiteRun.h"

#include "CertificateDecision.h"
#include "CliOutput.h"
#include "CliText.h"
#include "SiteStore.h"
#include "core/record/LogPlace.h"
#include "core/record/SessionLog.h"
#include "core/sites/EchoMask.h"
#include "core/sites/SiteLogin.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"

#include <QScopeGuard>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

// The pause before the first retry of a login; each one after waits twice the one before.
constexpr std::chrono::milliseconds kFirstRetryPause{500};
constexpr std::chrono::milliseconds kLongestRetryPause{30000};
// A reply is first awaited on the socket alone this long (TNMFTP::SocketWaitMs): a stop
// or a deadline is heard that much later at most, well within the time they allow.
constexpr int kSocketWaitMs = 10;

// The run of this thread, which hears of errors raised in its client's event handlers.
thread_local SiteRun* currentRun = nullptr;

// A terminal that cannot show colours, or a user who asks for none (no-color.org).
bool colourRefused() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return (noColour && *noColour) || (term && std::string_view(term) == "dumb");
}

ReplyPrinter::Colour colourOf(const CliOptions& options) {
    const bool keep =
        options.colour ? *options.colour : !options.json && isatty(STDOUT_FILENO) && !colourRefused();
    UseTerminalColour(keep);
    return keep ? ReplyPrinter::Colour::Keep : ReplyPrinter::Colour::Drop;
}

bool isPermanentRefusal(const std::string& reply) {
    return reply.size() >= 3 && reply[0] == '5' && std::isdigit(static_cast<unsigned char>(reply[1])) &&
           std::isdigit(static_cast<unsigned char>(reply[2]));
}

std::chrono::milliseconds retryPause(int retry) {
    return std::min(kLongestRetryPause,
                    std::chrono::milliseconds(kFirstRetryPause.count() << std::min(retry, 16)));
}

std::string seconds(std::chrono::milliseconds pause) {
    const long long ms = pause.count();
    return std::to_string(ms / 1000) + (ms % 1000 ? "." + std::to_string(ms % 1000 / 100) : "") + " s";
}

} // namespace

bool KeepInThreadsRun(const std::exception& error) {
    if (!currentRun) return false;
    currentRun->keep(error);
    return true;
}

SiteRun::SiteRun(RunShared& shared, std::string siteName)
    : shared_(shared), options_(shared.options), name_(std::move(siteName)),
      printer_(shared.output, options_.json, colourOf(options_), name_, options_.manySites()),
      decision_(std::make_unique<CertificateDecision>(options_.trustFingerprint)) {}

SiteRun::~SiteRun() = default;

int SiteRun::run() {
    if (!shared_.stop.enter(*this)) {
        // Never begun: the summary names it, and JSON has its object.
        printer_.failed("not started: " + shared_.stop.words(), shared_.stop.code());
        return shared_.stop.code();
    }
    const auto leave = qScopeGuard([this] { shared_.stop.leave(*this); });
    currentRun = this;
    const auto forget = qScopeGuard([] { currentRun = nullptr; });
    try {
        return commands();
    } catch (const CliError& error) {
        report(error);
        return error.code();
    }
}

void SiteRun::report(const CliError& error) {
    const std::string what = error.what();
    const std::string prefix = site() + ": ";
    PrintErrorLine(what);
    printer_.failed(what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what, error.code());
    if (!loggedIn_) return;
    for (std::size_t i = begun_; i < shared_.commands.size(); ++i)
        printer_.skipped(MaskedEcho(shared_.commands[i]));
}

void SiteRun::keep(const std::exception& error) {
    if (handlerError_) return;
    if (const auto* cliError = dynamic_cast<const CliError*>(&error))
        handlerError_ = *cliError;
    else if (const auto* failure = dynamic_cast<const Exception*>(&error))
        handlerError_ = CliError(kExitUsage, site() + ": " + ShownText(failure->Message()));
    else
        handlerError_ = CliError(kExitUsage, site() + ": " + ShownText(error.what()));
}

void SiteRun::stop(int goodbyeMs) {
    // Runs where the session does, at its next wait, or never when the run ends first.
    QMetaObject::invokeMethod(
        &inThread_,
        [this, goodbyeMs] {
            if (!ftp_) return;
            // The goodbye's reply is no line of the command's.
            phase_ = Phase::Other;
            ftp_->GoodbyeTimeOut = goodbyeMs;
            try {
                ftp_->Disconnect();
            } catch (const Exception&) {
                // A goodbye the server refuses ends the session all the same.
            }
        },
        Qt::QueuedConnection);
}

std::string SiteRun::site() const {
    return "site '" + ShownText(name_) + "'";
}

void SiteRun::fail(CliExit code, const std::string& why) const {
    throw CliError(code, site() + ": " + why);
}

void SiteRun::failStopped() const {
    throw CliError(CliExit(shared_.stop.code()), site() + ": " + shared_.stop.words());
}

void SiteRun::raiseKept() const {
    if (handlerError_) throw *handlerError_;
}

int SiteRun::commands() {
    login();
    int code = kExitOk;
    while (begun_ < shared_.commands.size()) {
        if (send(shared_.commands[begun_])) continue;
        code = kExitCommandFailed;
        if (!options_.keepGoing) break;
    }
    for (std::size_t i = begun_; i < shared_.commands.size(); ++i)
        printer_.skipped(MaskedEcho(shared_.commands[i]));
    logoff();
    return code;
}

void SiteRun::load() {
    const std::lock_guard lock(shared_.storeMutex);
    // The key checked and the site read at one moment: no password deciphered under a key
    // another program has replaced.
    TRegIniFile::Transaction reading(shared_.sites, TRegIniFile::Transaction::Read);
    RequireProfileKey(shared_.profile, site(), "nothing was sent");
    const bool deciphers = LoadSiteIntoClient(
        *ftp_, shared_.profile.cipher, name_, [this]() -> TRegIniFile& { return shared_.sites; },
        [this](const PinCheck& check, const QSslCertificate& certificate, const QList<QSslError>& errors) {
            return (*decision_)(check, certificate, errors);
        },
        [this](const std::string& text) { PrintErrorLine(site() + ": " + text); });
    reading.Commit();
    if (!deciphers) fail(kExitUsage, "the saved password does not decipher under the profile cipher key");
    // The pin is read, and written, under the store's lock too.
    ftp_->OnVerifyCertificate = [this, verify = ftp_->OnVerifyCertificate](const QSslCertificate& certificate,
                                                                           const QList<QSslError>& errors) {
        const std::lock_guard lock(shared_.storeMutex);
        return verify(certificate, errors);
    };
}

void SiteRun::setUp() {
    if (shared_.keepLogs && !log_) {
        log_ = std::make_unique<SessionLog>(SessionLogsFolder(), name_, [this](const std::string& text) {
            PrintErrorLine(site() + ": " + text);
        });
    }
    ftp_ = std::make_unique<TNMFTP>();
    decision_ = std::make_unique<CertificateDecision>(options_.trustFingerprint);
    try {
        load();
    } catch (const Exception& error) {
        fail(kExitUsage, ShownText(error.Message()));
    }
    // Lookup, connection, TLS handshake and greeting, each; and the reply to QUIT.
    ftp_->TimeOut = options_.connectTimeoutSeconds * 1000;
    ftp_->GreetingTimeOut = ftp_->TimeOut;
    ftp_->ReplyTimeOut = options_.timeoutSeconds * 1000;
    ftp_->SocketWaitMs = kSocketWaitMs;
    ftp_->OnStatusLines = [this](const TStatusLines& lines) { onStatus(lines); };
    // A failed command is told by its reply code; the client need not raise it.
    ftp_->OnFailure = [](bool& handled, int) { handled = true; };
}

void SiteRun::login() {
    for (int retry = 0;; ++retry) {
        try {
            tryLogin();
            return;
        } catch (const CliError& error) {
            if (!retryable_ || retry >= options_.retries || shared_.stop.stopped()) throw;
            const auto pause = retryPause(retry);
            if (options_.verbose)
                PrintErrorLine(std::string(error.what()) + "; trying again in " + seconds(pause) + " (" +
                               std::to_string(retry + 1) + " of " + std::to_string(options_.retries) + ")");
            if (!shared_.stop.pause(pause)) failStopped();
        }
    }
}

void SiteRun::tryLogin() {
    retryable_ = false;
    setUp();
    // A run logs in once: the password is of no use once the login has sent it, however
    // the login ends.
    const struct WipeAfterLogin {
        SecretBytes& password;
        ~WipeAfterLogin() { password.clear(); }
    } wipe{ftp_->Password};
    if (shared_.stop.stopped()) failStopped();
    try {
        ftp_->Connect();
    } catch (const EFTPError& error) {
        raiseKept();
        if (shared_.stop.stopped()) failStopped();
        const std::optional<std::string> certificate = decision_->why();
        // A refusal of the site (a login refused, a 5xx greeting: the error is its reply)
        // or of its certificate is met again; a connection that failed, closed, went
        // silent or was told to come back later (4xx) may not be.
        retryable_ = !certificate && !isPermanentRefusal(error.Message());
        const std::string where = ShownText(ftp_->Host) + ":" + std::to_string(ftp_->Port);
        fail(kExitConnection,
             "login to " + where + " failed: " + certificate.value_or(ShownText(error.Message())));
    } catch (const ERegistryException& error) {
        // Nothing was sent after the handshake: the login stops where the pin failed.
        fail(kExitUsage, "cannot pin the certificate: " + ShownText(error.Message()));
    } catch (const EAbort&) {
        failStopped();
    }
    raiseKept();
    loggedIn_ = true;
}

bool SiteRun::send(const std::string& command) {
    if (shared_.stop.stopped()) failStopped();
    ++begun_;
    const std::string shown = MaskedEcho(command);
    printer_.begin(shown);
    phase_ = Phase::Echo;
    try {
        ftp_->DoCommand(command, shown);
    } catch (const EFTPError& error) {
        raiseKept();
        if (shared_.stop.stopped()) failStopped();
        fail(kExitConnection, ShownText(shown) + ": " + ShownText(error.Message()));
    } catch (const EAbort&) {
        raiseKept();
        failStopped();
    }
    raiseKept();
    phase_ = Phase::Other;
    const int code = ftp_->ReplyNumber();
    printer_.end(code);
    const bool done = code >= 100 && code <= 399;
    if (!done) PrintErrorLine(site() + ": " + ShownText(shown) + ": " + ShownText(ftp_->ReplyText()));
    return done;
}

void SiteRun::logoff() {
    try {
        ftp_->Disconnect();
    } catch (const Exception&) {
        // The commands are done; a goodbye the server gets wrong, or a stop that cuts it
        // short, changes nothing of them.
    }
}

void SiteRun::onStatus(const TStatusLines& lines) {
    if (log_) log_->record(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool replyLine = phase_ == Phase::Reply;
        // What the server sent before the command (a stray line the client hands on as
        // the command goes out) is no part of its reply.
        if (phase_ == Phase::Echo && lines.source() == TStatusLines::Source::Sent) phase_ = Phase::Reply;
        // A line too long for the client comes in pieces: one line all the same.
        const bool continues = i + 1 == lines.size() && lines.continues();
        if (replyLine) {
            printer_.line(lines[i], continues);
        } else if (options_.verbose) {
            // Trimmed as the window trims it: a long line as a whole, not piece by piece.
            const StatusTrim::Part part = verboseTrim_.next(lines[i], i == 0 && lines.joins(), continues);
            const std::string prefix =
                options_.manySites() && !part.joins ? ShownText(name_) + ": " : std::string();
            const std::string shown =
                part.joins ? std::string(part.held) + std::string(part.text) : std::string(part.text);
            PrintStatusText(prefix + ShownText(shown), !continues);
        }
    }
    printer_.release();
}
