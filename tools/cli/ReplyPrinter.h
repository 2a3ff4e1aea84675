// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The replies of a run on standard output. As text, each reply line as it arrives,
// converted from Windows-1252 to UTF-8; as JSON, one object a command once its reply is
// complete: {"command": ..., "code": ..., "lines": [...]}, one object a line.
#include <QJsonArray>
#include <cstdio>
#include <string>

class ReplyPrinter {
public:
    ReplyPrinter(std::FILE* out, bool json, bool keepColour);

    void Begin(const std::string& command);
    // One status text of the reply, with its line end.
    void Line(const std::string& status);
    // The reply is complete: code is its reply code.
    void End(int code);

private:
    QString text(const std::string& status) const;

    std::FILE* out_;
    bool json_;
    bool keepColour_;
    std::string command_;
    QJsonArray lines_;
};
