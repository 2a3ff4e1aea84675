// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short summary of an exchange as its reply ends, for a screen reader to speak: the
// command's first two words (never its arguments, which may hold a password), then the
// reply's last line and the number of lines received, or for a failed command its first
// line ("SITE WHO: 200 Command Successful., 12 lines"). Login, keep-alive and goodbye
// exchanges are not summed up.
#include <string>

class TStatusLines;

class ReplySummary {
public:
    // The client's status texts, as the window gets them.
    void take(const TStatusLines& lines);
    // The summary of the exchange whose final reply has the code, then ready for the next;
    // empty when there is none to tell.
    std::string finish(int code);

private:
    std::string command_;
    std::string first_, last_;
    int lines_ = 0;
};
