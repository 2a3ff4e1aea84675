// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TNMFTP client wired to a scripted server on 127.0.0.1, recording its status texts,
// connects and disconnects; and the status texts of a plain glftpd-like login.
#include "ScriptedFtpServer.h"
#include "platform/ftp/NMFTP.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

inline Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline const Lines kGreeting = {"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.\r\n"};
inline const Lines kUserPass = {
    "USER bob",
    "331 Password required for bob.\r\n",
    "PASS ",
    "230-Welcome to zefrun-site\r\n",
    "230- glFTPd scripted for tests\r\n",
    "230 User logged in.\r\n",
};

struct RecordingClient {
    ScriptedFtpServer server;
    std::unique_ptr<TNMFTP> ftp = std::make_unique<TNMFTP>();
    Lines statuses;
    int connects = 0;
    int disconnects = 0;

    RecordingClient() {
        ftp->Host = server.host();
        ftp->Port = server.port();
        ftp->UserID = "bob";
        ftp->Password = SecretBytes("secret");
        ftp->OnStatus = [this](const std::string& s) { statuses.push_back(s); };
        ftp->OnConnect = [this] { ++connects; };
        ftp->OnDisconnect = [this] { ++disconnects; };
    }

    // What failureOf returns for an operation that a logoff called off.
    static constexpr const char* kCalledOff = "<called off>";

    // Runs an operation and returns the text it failed with ("" when it did not fail).
    template <typename Op> static std::string failureOf(Op op) {
        try {
            op();
        } catch (const EFTPError& e) {
            return e.Message();
        } catch (const EAbort&) {
            return kCalledOff;
        }
        return {};
    }
};
