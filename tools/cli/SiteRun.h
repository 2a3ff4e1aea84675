// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One site of a run: logs into the saved site as the window does (again, after a pause
// that grows, when --retries allows and the failure was the network's), sends each
// command, prints its reply, and logs off with QUIT. Each site runs in a thread of its
// own, on a connection of its own; the main thread may end it early (RunStop).
#include "CliError.h"
#include "CliOptions.h"
#include "ReplyPrinter.h"
#include "RunStop.h"
#include "core/sites/StatusLine.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CertificateDecision;
class SessionLog;
struct ProfileCipherInForce;
class TNMFTP;
class TRegIniFile;
class TStatusLines;

// What the sites of one run share. The store is one connection for the whole program:
// every use of it holds storeMutex.
struct RunShared {
    const CliOptions& options;
    const std::vector<std::string>& commands;
    TRegIniFile& sites;
    std::mutex storeMutex;
    const ProfileCipherInForce& profile;
    RunOutput output;
    RunStop stop;
    bool keepLogs = false; // each site's session appended to its session log
};

class SiteRun final : public Stoppable {
public:
    SiteRun(RunShared& shared, std::string siteName);
    ~SiteRun();

    // The exit code of this site; its failure, if any, told in one line on standard error
    // (and as a JSON object with --json).
    int run();
    // An error raised in one of the client's event handlers (a pin the store cannot take,
    // an output that cannot be written) is kept, and ends the run in place of whatever
    // the client then reports.
    void keep(const std::exception& error);
    void stop(int goodbyeMs) override;

private:
    enum class Phase { Other, Echo, Reply };

    std::string site() const;
    [[noreturn]] void fail(CliExit code, const std::string& why) const;
    [[noreturn]] void failStopped() const;
    void raiseKept() const;
    int commands();
    void load();
    void setUp();
    void login();
    // One try at the login; a failure another try may not meet sets retryable_.
    void tryLogin();
    bool send(const std::string& command);
    void logoff();
    void onStatus(const TStatusLines& lines);
    void report(const CliError& error);

    RunShared& shared_;
    const CliOptions& options_;
    std::string name_;
    ReplyPrinter printer_;
    StatusTrim verboseTrim_;
    std::unique_ptr<CertificateDecision> decision_;
    // Before the client, so it outlives the client's last words as it closes; one for all
    // the tries of a login.
    std::unique_ptr<SessionLog> log_;
    std::unique_ptr<TNMFTP> ftp_;
    // Where the main thread's stop is handed to this site's thread.
    QObject inThread_;
    std::optional<CliError> handlerError_;
    Phase phase_ = Phase::Other;
    std::size_t begun_ = 0; // commands sent, or about to be
    bool loggedIn_ = false;
    bool retryable_ = false;
};

// The run of the calling thread keeps error (SiteRun::Keep); false when it runs none.
bool KeepInThreadsRun(const std::exception& error);
