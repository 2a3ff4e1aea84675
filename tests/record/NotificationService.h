// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A freedesktop Notifications service of the test's own (notification_service.py,
// python3-dbus) on the test's session bus, and what it was sent, in order.
#include "WaitUntil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <ostream>
#include <string>
#include <vector>

struct Notice {
    std::string summary, body;
    bool operator==(const Notice&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notice& n) {
    return out << "{" << n.summary << ": " << n.body << "}";
}

// The notification service, started on the test's bus; what it was sent, in order.
class NotificationService {
public:
    NotificationService() {
        process_.start("/usr/bin/python3", {ZEFRUN_SOURCE_DIR "/tests/record/notification_service.py"});
        started_ = process_.waitForStarted() && waitUntil([&] {
                       read();
                       return ready_;
                   });
    }
    ~NotificationService() {
        process_.kill();
        process_.waitForFinished();
    }
    bool started() const { return started_; }
    const std::vector<Notice>& notices() {
        read();
        return notices_;
    }

private:
    void read() {
        pending_ += process_.readAllStandardOutput();
        for (qsizetype end; (end = pending_.indexOf('\n')) >= 0; pending_.remove(0, end + 1)) {
            const QByteArray line = pending_.left(end);
            if (line == "ready") {
                ready_ = true;
                continue;
            }
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            notices_.push_back({o["summary"].toString().toStdString(), o["body"].toString().toStdString()});
        }
    }

    QProcess process_;
    QByteArray pending_;
    bool ready_ = false;
    bool started_ = false;
    std::vector<Notice> notices_;
};
