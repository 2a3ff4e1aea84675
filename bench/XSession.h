// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A display of the benchmark's own for the window to run on as an operator's does: Xvfb
// with the openbox window manager, started when both are installed and no platform was
// asked for, and ended with the benchmark.
#include "ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

class XSession {
public:
    XSession() {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !onPath("Xvfb") || !onPath("openbox")) return;
        int display[2];
        if (::pipe(display) != 0) return;
        const std::string fd = std::to_string(display[1]);
        xvfb_ =
            spawn({"Xvfb", "-displayfd", fd, "-noreset", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"});
        ::close(display[1]);
        char number[32] = {};
        ssize_t got = ::read(display[0], number, sizeof number - 1);
        ::close(display[0]);
        if (xvfb_ <= 0 || got <= 0) return;
        while (std::isspace(static_cast<unsigned char>(number[got - 1])))
            number[--got] = 0;
        ::setenv("DISPLAY", (":" + std::string(number)).c_str(), 1);
        wm_ = spawn({"openbox", "--sm-disable"});
        // Up once it has named itself on the root window.
        for (int tries = 0; tries < 200; ++tries) {
            if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window") == 0) {
                ::setenv("QT_QPA_PLATFORM", "xcb", 1);
                platform_ = "xcb under Xvfb with openbox";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~XSession() {
        for (pid_t pid : {wm_, xvfb_}) {
            if (pid <= 0) continue;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // What the window runs on, for the benchmark's report.
    std::string platform() const {
        return platform_.empty() ? qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toStdString()
                                 : platform_;
    }

private:
    static bool onPath(const char* program) {
        return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
    }
    pid_t xvfb_ = -1, wm_ = -1;
    std::string platform_;
};

} // namespace bench
