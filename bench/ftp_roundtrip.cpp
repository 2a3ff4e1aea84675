// SPDX-License-Identifier: GPL-3.0-or-later
// Round trip of the FTP client: time per command for a SITE command sent N times.
// Usage: ftp_roundtrip HOST PORT USER PASSWORD COMMAND N
// Headless; compare with the compiled raw_client and lftp against the same server (compare_clients.py).
#include "platform/ftp/NMFTP.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD COMMAND N\n", argv[0]);
        return 2;
    }
    const std::string command = argv[5];
    const long count = std::strtol(argv[6], nullptr, 10);
    TNMFTP ftp;
    ftp.Host = argv[1];
    ftp.Port = std::atoi(argv[2]);
    ftp.UserID = argv[3];
    ftp.Password = SecretBytes(argv[4]);
    long lines = 0;
    // As the window and zefrun-cli take them: the lines that arrived together, in one call.
    ftp.OnStatusLines = [&lines](const TStatusLines& status) { lines += long(status.size()); };
    try {
        ftp.Connect();
        QElapsedTimer timer;
        timer.start();
        for (long i = 0; i < count; ++i)
            ftp.DoCommand(command);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        ftp.Disconnect();
        std::printf("ftp_roundtrip: %ld x %s: %.1f us per command (%.3f s, %ld status texts)\n", count,
                    command.c_str(), seconds / double(count) * 1e6, seconds, lines);
    } catch (const EFTPError& e) {
        std::fprintf(stderr, "ftp_roundtrip: %s\n", e.what());
        return 1;
    }
    return 0;
}
