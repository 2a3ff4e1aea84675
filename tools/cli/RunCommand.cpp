// SPDX-License-Identifier: GPL-3.0-or-later
// run SITE COMMAND...: logs into the saved site as the window does, sends each command,
// prints its reply, and logs off with QUIT.
#include "CliCommands.h"
#include "CliError.h"
#include "CliOutput.h"
#include "CliText.h"
#include "CommandInput.h"
#include "ReplyPrinter.h"
#include "SiteStore.h"
#include "cipher/Diamond.h"
#include "commands/EchoMask.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/RunGuarded.h"
#include "profiles/ProfileKey.h"
#include "profiles/SiteLogin.h"
#include "session/StatusLine.h"

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kSetUpTimeOut = 20000;

// The certificate question, answered without a prompt: only the fingerprint given with
// --trust-fingerprint is trusted. The one refused is kept for the error line.
class CertificateDecision {
public:
    explicit CertificateDecision(std::string trusted) : trusted_(std::move(trusted)) {}

    bool operator()(const PinCheck& check) {
        if (!trusted_.empty() && SameFingerprint(trusted_, check.shown)) return true;
        refused_ = check;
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
        if (!trusted_.empty()) return why + "; not the --trust-fingerprint given";
        return why + "; if it is the site's, run again with --trust-fingerprint " + shown;
    }

private:
    std::string trusted_;
    std::optional<PinCheck> refused_;
};

class SiteRun {
public:
    SiteRun(const CliOptions& options, TRegIniFile& sites, std::string siteName)
        : options_(options), sites_(sites), name_(std::move(siteName)),
          printer_(stdout, options.json, keepsColour(options)), decision_(options.trustFingerprint),
          previousHandler_(SetExceptionHandler([this](const std::exception& error) { keep(error); })) {}
    ~SiteRun() { SetExceptionHandler(previousHandler_); }

    int Run(const std::vector<std::string>& commands) {
        Login();
        int code = kExitOk;
        for (const std::string& command : commands) {
            if (Send(command)) continue;
            code = kExitCommandFailed;
            if (!options_.keepGoing) break;
        }
        Logoff();
        return code;
    }

private:
    static bool keepsColour(const CliOptions& options) {
        if (options.colour) return *options.colour;
        return !options.json && isatty(STDOUT_FILENO);
    }

    std::string site() const { return "site '" + ShownText(name_) + "'"; }

    [[noreturn]] void fail(CliExit code, const std::string& why) const {
        throw CliError(code, site() + ": " + why);
    }

    // An error raised in one of the client's event handlers (a pin the store cannot take,
    // an output that cannot be written) is kept, and ends the run in place of whatever
    // the client then reports.
    void keep(const std::exception& error) {
        if (handlerError_) return;
        if (const auto* cliError = dynamic_cast<const CliError*>(&error))
            handlerError_ = *cliError;
        else if (const auto* failure = dynamic_cast<const Exception*>(&error))
            handlerError_ = CliError(kExitUsage, site() + ": " + ShownText(failure->Message()));
        else
            handlerError_ = CliError(kExitUsage, site() + ": " + ShownText(error.what()));
    }
    void raiseKept() const {
        if (handlerError_) throw *handlerError_;
    }

    void Login() {
        try {
            TDiamond cipher;
            cipher.SetKey(ReadProfileCipherKey());
            const bool deciphers = LoadSiteIntoClient(
                ftp_, cipher, name_, [this]() -> TRegIniFile& { return sites_; },
                [this](const PinCheck& check, const QSslCertificate&, const QList<QSslError>&) {
                    return decision_(check);
                });
            if (!deciphers)
                fail(kExitUsage, "the saved password does not decipher under the profile cipher key");
        } catch (const Exception& error) {
            fail(kExitUsage, ShownText(error.Message()));
        }
        ftp_.TimeOut = kSetUpTimeOut;
        ftp_.ReplyTimeOut = options_.timeoutSeconds * 1000;
        ftp_.OnStatus = [this](const std::string& status) { onStatus(status); };
        // A failed command is told by its reply code; the client need not raise it.
        ftp_.OnFailure = [](bool& handled, int) { handled = true; };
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

    void onStatus(const std::string& status) {
        const bool replyLine = phase_ == Phase::Reply;
        if (phase_ == Phase::Echo) phase_ = Phase::Reply;
        if (replyLine)
            printer_.Line(status);
        else if (options_.verbose)
            std::fprintf(stderr, "%s\n", ShownText(std::string(TrimStatus(status))).c_str());
    }

    enum class Phase { Other, Echo, Reply };

    const CliOptions& options_;
    TRegIniFile& sites_;
    std::string name_;
    ReplyPrinter printer_;
    CertificateDecision decision_;
    TNMFTP ftp_;
    TExceptionHandler previousHandler_;
    std::optional<CliError> handlerError_;
    Phase phase_ = Phase::Other;
};

} // namespace

int RunSite(const CliOptions& options) {
    const std::vector<std::string> commands = ExpandCommands(options.commands, stdin);
    if (commands.empty()) throw CliError(kExitUsage, "no command to send: standard input held none");
    const auto sites = OpenSites();
    const std::optional<std::string> name = sites ? StoredSiteName(*sites, options.site) : std::nullopt;
    if (!name)
        throw CliError(kExitUsage, "site '" + ShownText(options.site) +
                                       "': no such site is saved (zefrun-cli list shows them)");
    return SiteRun(options, *sites, *name).Run(commands);
}
